/* What the C tests share: checks that count failures instead of stopping, the local
 * account server as a child process, and its test controls over libcurl. C99. */
#ifndef TESTS_C_CLIENT_C_TEST_SUPPORT_H
#define TESTS_C_CLIENT_C_TEST_SUPPORT_H

#include <stddef.h>
#include <stdint.h>

#include "account_server/c_client.h"

/* Failed checks so far; main returns nonzero when there is any. */
extern int g_failures;

void check_at(int ok, const char* expression, const char* file, int line);
#define CHECK(expression) check_at((expression) != 0, #expression, __FILE__, __LINE__)
void check_text_at(const char* actual, const char* expected, const char* file, int line);
#define CHECK_TEXT(actual, expected) check_text_at((actual), (expected), __FILE__, __LINE__)
/* Checks that error is a failure with this head code, printing its text otherwise;
 * frees the error. */
void check_code_at(asc_error* error, uint32_t code, const char* file, int line);
#define CHECK_CODE(error, code) check_code_at((error), (code), __FILE__, __LINE__)
/* Checks that error is null (success), printing its text otherwise; frees it. */
#define CHECK_OK(error) check_code_at((error), 0, __FILE__, __LINE__)

/* The local account server, started with the test seed and its controls on. */
typedef struct local_server {
  int pid;
  char base_url[64];
  char directory[64];
} local_server;

/* Starts the server given by the ASC_TEST_LOCAL_SERVER definition; 0 on success. */
int local_server_start(local_server* server, const char* seed_file);
void local_server_stop(local_server* server);

/* POSTs one fault rule (JSON) to /_faults; 0 on success. */
int local_server_add_fault(const local_server* server, const char* rule);
/* DELETE /_faults and /_stats. */
void local_server_reset(const local_server* server);
/* The number of requests counted since the last reset, -1 when it cannot be read. */
long local_server_request_count(const local_server* server);

/* Seconds on the monotonic clock. */
double monotonic_seconds(void);

#endif /* TESTS_C_CLIENT_C_TEST_SUPPORT_H */
