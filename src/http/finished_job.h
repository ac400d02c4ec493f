// The job of an action that has already ended when its starter returns: there is
// nothing left to cancel.
#ifndef HTTP_FINISHED_JOB_H
#define HTTP_FINISHED_JOB_H

#include "http/async.h"

namespace Http {
namespace Library {

class FinishedJob : public Async::Job {
 public:
  void Cancel() override {}
};

}  // namespace Library
}  // namespace Http

#endif  // HTTP_FINISHED_JOB_H
