// The test-control endpoints, served only with --enable-faults:
//   POST /_faults    add one rule (a JSON object) or several (an array)  -> 201 {"added": n}
//   GET /_faults     the rules still active                              -> 200 {"faults": [...]}
//   DELETE /_faults  remove every rule, end every scripted delay         -> 204
//   GET /_stats      request counts                                      -> 200 {"total", "paths",
//   ...} DELETE /_stats   reset the counts                                    -> 204
#ifndef LOCAL_SERVER_CONTROL_API_H
#define LOCAL_SERVER_CONTROL_API_H

#include <httplib.h>

#include <string>

#include "fault_script.h"
#include "request_stats.h"

namespace LocalServer {

class ControlApi {
 public:
  ControlApi(FaultScript& faults, RequestStats& stats) : faults_(faults), stats_(stats) {}

  static bool IsControlPath(const std::string& raw_path);
  void Handle(const httplib::Request& request, const std::string& raw_path,
              httplib::Response& response) const;

 private:
  void AddFaults(const httplib::Request& request, httplib::Response& response) const;

  FaultScript& faults_;
  RequestStats& stats_;
};

}  // namespace LocalServer

#endif  // LOCAL_SERVER_CONTROL_API_H
