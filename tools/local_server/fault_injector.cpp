// The five fault actions. Every injected answer carries "X-Fault-Injected" with the
// action's name, so that a test can tell a scripted answer from a real one.
#include "fault_injector.h"

#include <memory>
#include <string>

#include "connection_drop.h"

namespace LocalServer {
namespace {

const char kDefaultMalformedBody[] = "{\"name\": this is not JSON";
const char kDefaultTruncatedBody[] =
    "{\"name\":\"a truncated answer\",\"parent_id\":\"the rest of it never arrives\"}";

void AnswerStatus(const FaultRule& rule, httplib::Response& response) {
  response.status = rule.status;
  if (!rule.body.empty()) response.set_content(rule.body, "application/json");
}

void AnswerMalformed(const FaultRule& rule, httplib::Response& response) {
  response.status = 200;
  response.set_content(rule.body.empty() ? kDefaultMalformedBody : rule.body, "application/json");
}

// Announces the whole body, writes its first half, then fails the write so that the
// HTTP layer closes the connection mid-body.
void AnswerTruncated(const FaultRule& rule, httplib::Response& response) {
  // Shorter bodies have no half to leave out.
  auto body =
      std::make_shared<std::string>(rule.body.size() < 2 ? kDefaultTruncatedBody : rule.body);
  response.status = 200;
  response.set_content_provider(body->size(), "application/json",
                                [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                  if (offset != 0) return false;
                                  sink.write(body->data(), body->size() / 2);
                                  return true;
                                });
}

}  // namespace

void InjectFault(const TakenFault& fault, FaultScript& script, const httplib::Request& request,
                 httplib::Response& response, const RealAnswer& real_answer) {
  const FaultRule& rule = fault.rule;
  if (rule.delay.count() > 0) script.Wait(fault);
  switch (rule.action) {
    case FaultAction::kDelay:
      real_answer(request, response);
      break;
    case FaultAction::kStatus:
      AnswerStatus(rule, response);
      break;
    case FaultAction::kDrop:
      DropConnection(request);
      break;
    case FaultAction::kMalformed:
      AnswerMalformed(rule, response);
      break;
    case FaultAction::kTruncate:
      AnswerTruncated(rule, response);
      break;
  }
  response.set_header("X-Fault-Injected", FaultActionName(rule.action));
}

}  // namespace LocalServer
