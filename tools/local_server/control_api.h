// The test-control endpoints, served only with --enable-faults:
//   POST /_faults     add one rule (a JSON object) or several (an array)  -> 201 {"added": n}
//   GET /_faults      the rules still active                              -> 200 {"faults": [...]}
//   DELETE /_faults   remove every rule, end every scripted delay         -> 204
//   GET /_stats       request counts, what became of them, the capacity   -> 200 {"total", ...}
//   DELETE /_stats    reset the counts                                    -> 204
//   GET /_capacity    the capacity model now                              -> 200 {"rate", ...}
//   POST /_capacity   change it: {"rate": R, "queue": Q}, either may be left out -> 200
#ifndef LOCAL_SERVER_CONTROL_API_H
#define LOCAL_SERVER_CONTROL_API_H

#include <httplib.h>

#include <string>

#include "capacity_model.h"
#include "fault_script.h"
#include "load_metrics.h"
#include "request_stats.h"

namespace LocalServer {

class ControlApi {
 public:
  // `most_queue`: the longest queue the request threads can hold.
  ControlApi(FaultScript& faults, RequestStats& stats, LoadMetrics& load, CapacityModel& capacity,
             int most_queue)
      : faults_(faults), stats_(stats), load_(load), capacity_(capacity), most_queue_(most_queue) {}

  static bool IsControlPath(const std::string& raw_path);
  void Handle(const httplib::Request& request, const std::string& raw_path,
              httplib::Response& response) const;

 private:
  void AddFaults(const httplib::Request& request, httplib::Response& response) const;
  void SetCapacity(const httplib::Request& request, httplib::Response& response) const;
  Json::Value Stats() const;

  FaultScript& faults_;
  RequestStats& stats_;
  LoadMetrics& load_;
  CapacityModel& capacity_;
  int most_queue_;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_CONTROL_API_H
