/* A child forked while another thread is in a call: in the child asc_stop and
 * asc_uninitialize return at once, and a client of the child's own calls; the
 * parent's call completes as if there had been no fork. The child's life is bounded:
 * it is killed, and the test fails, if it has not ended within 10 s. C99. */
#define _POSIX_C_SOURCE 200809L

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "account_server/c_client.h"
#include "c_test_support.h"

static local_server g_server;
static const char kToken[] = "c-test-access-token";
static const double kChildBoundSeconds = 10.0;

/* 0 when tenant-1 reads as it should; the failure is printed. */
static int read_tenant(void) {
  asc_info_query query;
  memset(&query, 0, sizeof query);
  query.base_url = g_server.base_url;
  query.id = "tenant-1";
  query.access_token = kToken;
  asc_tenant_info tenant;
  asc_error* error = asc_get_tenant_info(&query, &tenant);
  if (error != NULL) {
    fprintf(stderr, "pid %d: %s\n", (int)getpid(), asc_error_text(error));
    asc_error_free(error);
    return -1;
  }
  const int right = strcmp(tenant.name, "Test Tenant") == 0;
  asc_tenant_info_free(&tenant);
  return right ? 0 : -1;
}

static void* call_in_parent(void* outcome) {
  *(int*)outcome = read_tenant();
  return NULL;
}

/* In the child: what went wrong first, or "ok". */
static const char* child_life(void) {
  const double start = monotonic_seconds();
  asc_error* stopped = asc_stop();
  asc_uninitialize();
  /* A few milliseconds; 2 s only tells a hang from a slow machine. */
  if (monotonic_seconds() - start > 2.0) return "stop and uninitialize took more than 2 s";
  if (stopped != NULL) return "asc_stop failed";
  asc_settings settings;
  asc_settings_init(&settings);
  if (asc_initialize(&settings) != NULL || asc_run() != NULL) return "no client of its own";
  const int read = read_tenant();
  asc_error_free(asc_stop());
  asc_uninitialize();
  return read == 0 ? "ok" : "the child's call failed";
}

/* The child's report, read until it ends or the bound passes (then it is killed). */
static void await_child(pid_t child, int report, char* text, size_t capacity) {
  size_t size = 0;
  int ended = 0;
  const double deadline = monotonic_seconds() + kChildBoundSeconds;
  double now;
  while (!ended && (now = monotonic_seconds()) < deadline) {
    struct pollfd watched = {report, POLLIN, 0};
    if (poll(&watched, 1, (int)((deadline - now) * 1000) + 1) <= 0) continue;
    const ssize_t n = read(report, text + size, capacity - 1 - size);
    if (n <= 0) ended = 1;
    if (n > 0) size += (size_t)n;
  }
  text[size] = '\0';
  if (!ended) {
    kill(child, SIGKILL);
    snprintf(text, capacity, "killed: the child had not ended within 10 s");
  }
  waitpid(child, NULL, 0);
}

static void test_child_forked_during_a_call(void) {
  local_server_reset(&g_server);
  CHECK(local_server_add_fault(&g_server,
                               "{\"action\":\"delay\",\"delay_ms\":1500,\"count\":1,"
                               "\"path_prefix\":\"/api/\"}") == 0);
  int parent_outcome = -1;
  pthread_t caller;
  CHECK(pthread_create(&caller, NULL, call_in_parent, &parent_outcome) == 0);
  /* The server counts the request as it arrives, then holds its answer. */
  for (int i = 0; i < 200 && local_server_request_count(&g_server) < 1; ++i) {
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
  CHECK(local_server_request_count(&g_server) == 1);

  int report[2];
  CHECK(pipe(report) == 0);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    const char* outcome = child_life();
    /* Ended by running true(1): a leak check at its exit (valgrind's) would count
     * what the parent's call in progress holds, whose thread the child lacks. */
    if (write(report[1], outcome, strlen(outcome)) > 0) execl("/bin/true", "true", (char*)NULL);
    _exit(1);
  }
  close(report[1]);
  CHECK(child > 0);
  char text[128] = "no child";
  if (child > 0) await_child(child, report[0], text, sizeof text);
  close(report[0]);
  CHECK_TEXT(text, "ok");

  pthread_join(caller, NULL);
  CHECK(parent_outcome == 0);
  /* The parent's request once and the child's own: nothing of the parent's sent again. */
  CHECK(local_server_request_count(&g_server) == 2);
  CHECK(read_tenant() == 0); /* the parent's client is as it was */
}

int main(void) {
  if (local_server_start(&g_server, ASC_TEST_SEED) != 0) {
    fprintf(stderr, "c_fork_test: cannot start %s\n", ASC_TEST_LOCAL_SERVER);
    return 1;
  }
  asc_settings settings;
  asc_settings_init(&settings);
  settings.request_timeout_seconds = 20;
  CHECK_OK(asc_initialize(&settings));
  CHECK_OK(asc_run());
  test_child_forked_during_a_call();
  CHECK_OK(asc_stop());
  asc_uninitialize();
  local_server_stop(&g_server);
  if (g_failures != 0) fprintf(stderr, "c_fork_test: %d checks failed\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}
