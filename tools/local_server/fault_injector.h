// Carries out a scripted fault on one request.
#ifndef LOCAL_SERVER_FAULT_INJECTOR_H
#define LOCAL_SERVER_FAULT_INJECTOR_H

#include <httplib.h>

#include <functional>

#include "fault_rule.h"
#include "fault_script.h"

namespace LocalServer {

using RealAnswer = std::function<void(const httplib::Request&, httplib::Response&)>;

// Waits the rule's delay (interrupted when the script is cleared or the server stops),
// then answers as the rule says; `real_answer` gives the answer the request would have had.
void InjectFault(const TakenFault& fault, FaultScript& script, const httplib::Request& request,
                 httplib::Response& response, const RealAnswer& real_answer);

}  // namespace LocalServer

#endif  // LOCAL_SERVER_FAULT_INJECTOR_H
