/* The C interface against the local account server: every operation, the error
 * accessors and kinds, retries by the built-in rule and by a C filter, the log lines
 * (their default, a sink, the level), asc_stop from another thread, and bad input that
 * sends nothing (this layer's refusals and the library's). C99. */
#define _POSIX_C_SOURCE 200809L

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "account_server/c_client.h"
#include "c_test_support.h"

/* Runs one session of the client library against one spawned server, and the tests share both.
   main starts the server, initialises and runs the library, calls the tests in sequence and tears
   down in the reverse order. The tests fill a zeroed parameter struct, make the call, check the
   result or the returned error, and free it. Failed checks add to g_failures and let the run go
   on, so the exit code comes from that count. Tests that count requests reset the server first,
   because its faults and statistics persist from call to call. */
static local_server g_server;
static const char kToken[] = "c-test-access-token";

/* Zeroing the struct leaves the retry settings at zero, so a test sets only what it varies. The
   query keeps the id pointer and does not copy the text, so the string must outlive the query. */
static asc_info_query make_query(const char* id) {
  asc_info_query query;
  memset(&query, 0, sizeof query);
  query.base_url = g_server.base_url;
  query.id = id;
  query.access_token = kToken;
  return query;
}

static void test_read_operations(void) {
  asc_info_query query = make_query("tenant-1");
  asc_tenant_info tenant;
  CHECK_OK(asc_get_tenant_info(&query, &tenant));
  CHECK_TEXT(tenant.name, "Test Tenant");
  CHECK_TEXT(tenant.parent_id, "root-tenant");
  asc_tenant_info_free(&tenant);
  CHECK(tenant.name == NULL && tenant.parent_id == NULL);
  asc_tenant_info_free(&tenant); /* twice is harmless: the first nulled the texts */

  query.id = "tenant-\xC3\xBC"; /* UTF-8 in and out, unchanged */
  CHECK_OK(asc_get_tenant_info(&query, &tenant));
  /* The r after \xBC is not a hex digit, so the escape ends there; a letter from a to f in its
     place would be read as part of the escape. C3 BC is one two-byte character, and the last six
     bytes are two three-byte ones. */
  CHECK_TEXT(tenant.name, "Z\xC3\xBCrich \xE6\x9D\xB1\xE4\xBA\xAC");
  asc_tenant_info_free(&tenant);

  query.id = "agent-1";
  asc_agent_info agent;
  CHECK_OK(asc_get_agent_info(&query, &agent));
  CHECK_TEXT(agent.tenant_id, "tenant-1");
  CHECK_TEXT(agent.agent_type, "backup-agent");
  CHECK_TEXT(agent.hostname, "host-1.example.test");
  asc_agent_info_free(&agent);

  asc_client_secret secret;
  /* The query still holds agent-1 from the read above, so the secret is looked up by the agent's
     own id. */
  CHECK_OK(asc_get_client_secret(&query, &secret));
  CHECK_TEXT(secret.client_secret, "agent-1-secret-value");
  asc_client_secret_free(&secret);
  CHECK(secret.client_secret == NULL);

  query.id = "storage-1";
  asc_storage_info storage;
  CHECK_OK(asc_get_storage_info(&query, &storage));
  CHECK_TEXT(storage.name, "Test Storage");
  CHECK_TEXT(storage.url, "https://storage-1.example.test/");
  asc_storage_info_free(&storage);
}

/* Register a client, get a token with its secret, read a tenant with that token,
 * unregister it; a second registration of the same id is a conflict. */
static void test_client_round_trip(void) {
  /* "Bearer " takes 7 characters, kToken 19 and the terminator 1, so 27 of the 64 bytes are used.
     Both the registration and the unregistration point at this buffer, so it has to live until the
     last of those calls. */
  char authorization[64];
  snprintf(authorization, sizeof authorization, "Bearer %s", kToken);
  asc_register_params registration;
  memset(&registration, 0, sizeof registration);
  registration.base_url = g_server.base_url;
  registration.client_id = "c-client-1";
  registration.tenant_id = "tenant-1";
  registration.type = "agent";
  registration.agent_type = "backup-agent";
  registration.hostname = "c-host";
  registration.token_endpoint_auth_method = "client_secret_basic";
  registration.authorization = authorization;
  asc_auth_client_credentials credentials;
  CHECK_OK(asc_register_auth_client(&registration, &credentials));
  CHECK_TEXT(credentials.client_id, "c-client-1");
  /* The generated values are not known in advance, so the test can only ask for presence and a
     minimum length. */
  CHECK(credentials.client_secret != NULL && strlen(credentials.client_secret) >= 16);
  CHECK(credentials.registration_access_token != NULL &&
        strlen(credentials.registration_access_token) >= 16);

  /* This struct starts uninitialised, so the null client_id checked below shows that a failing
     call still writes its output. */
  asc_auth_client_credentials again;
  asc_error* conflict = asc_register_auth_client(&registration, &again);
  CHECK(asc_error_get_kind(conflict) == ASC_KIND_CONFLICT);
  CHECK(asc_error_http_status(conflict) == 409);
  CHECK(again.client_id == NULL);
  asc_error_free(conflict);

  asc_client_token_params token_params;
  memset(&token_params, 0, sizeof token_params);
  token_params.base_url = g_server.base_url;
  token_params.client_id = "c-client-1";
  /* Borrows the text inside credentials, which is why credentials is freed only at the end of the
     test. */
  token_params.client_secret = credentials.client_secret;
  token_params.scope = "account_server";
  token_params.user_agent = "c-operations-test";
  asc_client_token token;
  CHECK_OK(asc_get_client_token(&token_params, &token));
  CHECK(token.access_token != NULL && token.access_token[0] != '\0');

  asc_info_query query = make_query("tenant-1");
  /* Replaces the fixture token with the issued one, so the read succeeds only if the server
     accepts it. The pointer belongs to token, which must not be freed before this call. */
  query.access_token = token.access_token;
  asc_tenant_info tenant;
  CHECK_OK(asc_get_tenant_info(&query, &tenant));
  asc_tenant_info_free(&tenant);

  asc_unregister_params unregistration;
  memset(&unregistration, 0, sizeof unregistration);
  unregistration.base_url = g_server.base_url;
  unregistration.client_id = "c-client-1";
  unregistration.authorization = authorization;
  CHECK_OK(asc_unregister_auth_client(&unregistration));
  /* The same parameters sent a second time: "not found" shows that the first call really removed
     the client. */
  asc_error* gone = asc_unregister_auth_client(&unregistration);
  CHECK(asc_error_get_kind(gone) == ASC_KIND_NOT_FOUND);
  asc_error_free(gone);

  asc_client_token_free(&token);
  asc_auth_client_credentials_free(&credentials);
  CHECK(credentials.client_secret == NULL && credentials.registration_access_token == NULL);
}

/* A 404 as the accessors show it: the head, the chain, the status, the bytes, the text. */
static void test_error_accessors(void) {
  asc_info_query query = make_query("no-such-tenant");
  asc_tenant_info tenant;
  asc_error* error = asc_get_tenant_info(&query, &tenant);
  CHECK(error != NULL);
  CHECK(tenant.name == NULL);
  /* "not found" (no message), caused by the 404 status failure */
  CHECK(asc_error_code(error) == 0x00040011u);
  CHECK(asc_error_record_code(error, 1) == 0x0295002Eu);
  CHECK(asc_error_http_status(error) == 404);
  CHECK(asc_error_get_kind(error) == ASC_KIND_NOT_FOUND);
  const size_t records = asc_error_record_count(error);
  CHECK(records >= 2);
  CHECK(asc_error_record_code(error, 0) == asc_error_code(error));
  /* The message is the CLI's line; the head record has none of its own. */
  CHECK_TEXT(asc_error_message(error), "tenant no-such-tenant not found (HTTP 404)");
  CHECK_TEXT(asc_error_record_message(error, 0), "");
  CHECK(strstr(asc_error_record_message(error, 1), "response: 404") != NULL);
  for (size_t i = 0; i < records; ++i) {
    CHECK(asc_error_record_code(error, i) != 0 && asc_error_record_site(error, i) != 0);
  }
  CHECK(asc_error_record_function(error, 0)[0] != '\0');
  CHECK(asc_error_record_file(error, 0)[0] != '\0');
  CHECK(asc_error_record_line(error, 0) != 0);

  const size_t size = asc_error_serialize(error, NULL, 0);
  unsigned char bytes[8192];
  CHECK(size > 0 && size <= sizeof bytes);
  CHECK(asc_error_serialize(error, bytes, sizeof bytes) == size && bytes[0] == 0x01);
  const char* text = asc_error_text(error);
  CHECK(strncmp(text, "error 0x00040011: ", 18) == 0);
  CHECK(strstr(text, "caused by 0x0295002E: ") != NULL);
  CHECK(strstr(text, kToken) == NULL); /* the bearer token never shows */
  asc_error_free(error);
}

/* One failure of each kind the CLI's exit codes name, with the line the CLI prints. */
static void test_error_kinds(void) {
  static const char kServer[] = "http://127.0.0.1:";
  const char* server = g_server.base_url + strlen(kServer) - strlen("127.0.0.1:");
  char unavailable[160];
  snprintf(unavailable, sizeof unavailable, "%s is unavailable (HTTP 503)", server);
  struct {
    const char* id;
    const char* token;
    const char* base_url; /* null: the server's */
    int agent;            /* asc_get_agent_info instead of asc_get_tenant_info */
    const char* fault;    /* a rule for POST /_faults, or null */
    asc_error_kind kind;
    uint32_t status;
    const char* line;
  } cases[] = {
      {"tenant-1", "wrong-token-value", NULL, 0, NULL, ASC_KIND_ACCESS_DENIED, 401,
       "tenant tenant-1: the credentials were refused (HTTP 401)"},
      {"service-1", kToken, NULL, 1, NULL, ASC_KIND_UNEXPECTED_ANSWER, 0,
       "client service-1 is not an agent"},
      {"tenant-1", kToken, NULL, 0, "{\"action\":\"malformed\",\"path_prefix\":\"/api/\"}",
       ASC_KIND_UNEXPECTED_ANSWER, 0, "the answer for tenant tenant-1 is not JSON"},
      {"tenant-1", kToken, NULL, 0,
       "{\"action\":\"status\",\"status\":503,\"path_prefix\":\"/api/\"}", ASC_KIND_UNAVAILABLE,
       503, unavailable},
      {"tenant-1", kToken, "http://127.0.0.1:1", 0, NULL, ASC_KIND_UNAVAILABLE, 0,
       "cannot connect to 127.0.0.1:1: connection refused; is the server running at "
       "127.0.0.1:1?"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    local_server_reset(&g_server);
    if (cases[i].fault != NULL) CHECK(local_server_add_fault(&g_server, cases[i].fault) == 0);
    asc_info_query query = make_query(cases[i].id);
    query.access_token = cases[i].token;
    if (cases[i].base_url != NULL) query.base_url = cases[i].base_url;
    asc_tenant_info tenant;
    asc_agent_info agent;
    asc_error* error =
        cases[i].agent ? asc_get_agent_info(&query, &agent) : asc_get_tenant_info(&query, &tenant);
    CHECK(asc_error_get_kind(error) == cases[i].kind);
    CHECK(asc_error_http_status(error) == cases[i].status);
    CHECK_TEXT(asc_error_message(error), cases[i].line);
    asc_error_free(error);
  }
  local_server_reset(&g_server);
}

typedef struct filter_log {
  int calls;
  uint32_t last_code;
  uint32_t last_status;
  char last_message[160];
  /* What the filter returns: 1 asks for another attempt, 0 ends the call with the error at hand. */
  int answer;
} filter_log;

static int record_filter(const asc_error* error, void* user) {
  filter_log* log = (filter_log*)user;
  ++log->calls;
  log->last_code = asc_error_code(error);
  log->last_status = asc_error_http_status(error);
  snprintf(log->last_message, sizeof log->last_message, "%s", asc_error_message(error));
  return log->answer;
}

/* Two 503 answers, then the real one: how many attempts each policy makes. */
static void test_retry_policies(void) {
  static const char kTwoBusy[] =
      "{\"action\":\"status\",\"status\":503,\"count\":2,\"path_prefix\":\"/api/\"}";
  asc_info_query query = make_query("tenant-1");
  query.retry.attempts = 3;
  asc_tenant_info tenant;

  /* The built-in rule retries 502 and unreachable servers, not 503. */
  local_server_reset(&g_server);
  CHECK(local_server_add_fault(&g_server, kTwoBusy) == 0);
  asc_error_free(asc_get_tenant_info(&query, &tenant));
  CHECK(local_server_request_count(&g_server) == 1);

  /* A filter that retries: it sees each 503 as a status error with its status. */
  filter_log log = {0, 0, 0, "", 1};
  query.retry.filter = record_filter;
  query.retry.filter_user = &log;
  local_server_reset(&g_server);
  CHECK(local_server_add_fault(&g_server, kTwoBusy) == 0);
  CHECK_OK(asc_get_tenant_info(&query, &tenant));
  CHECK_TEXT(tenant.name, "Test Tenant");
  asc_tenant_info_free(&tenant);
  CHECK(log.calls == 2 && log.last_code == 0x02470012u && log.last_status == 503);
  CHECK(strstr(log.last_message, " is unavailable (HTTP 503)") != NULL);
  CHECK(local_server_request_count(&g_server) == 3);

  /* A filter that refuses: one attempt. */
  filter_log refuse = {0, 0, 0, "", 0};
  query.retry.filter_user = &refuse;
  local_server_reset(&g_server);
  CHECK(local_server_add_fault(&g_server, kTwoBusy) == 0);
  asc_error* error = asc_get_tenant_info(&query, &tenant);
  CHECK(asc_error_http_status(error) == 503);
  asc_error_free(error);
  CHECK(refuse.calls == 1 && local_server_request_count(&g_server) == 1);

  /* The token request sends once unless retries are enabled. */
  asc_client_token_params token_params;
  memset(&token_params, 0, sizeof token_params);
  token_params.base_url = g_server.base_url;
  token_params.client_id = "agent-1";
  token_params.client_secret = "agent-1-secret-value";
  token_params.retry = query.retry;
  token_params.retry.filter_user = &log;
  asc_client_token token;
  local_server_reset(&g_server);
  CHECK(local_server_add_fault(&g_server, "{\"action\":\"status\",\"status\":503,\"count\":2}") ==
        0);
  asc_error_free(asc_get_client_token(&token_params, &token));
  CHECK(local_server_request_count(&g_server) == 1);
  token_params.retry.enabled = 1;
  local_server_reset(&g_server);
  CHECK(local_server_add_fault(&g_server, "{\"action\":\"status\",\"status\":503,\"count\":2}") ==
        0);
  CHECK_OK(asc_get_client_token(&token_params, &token));
  asc_client_token_free(&token);
  CHECK(local_server_request_count(&g_server) == 3);
  local_server_reset(&g_server);
}

typedef struct captured_lines {
  int count;
  int32_t levels[8];
  char modules[8][32];
  char texts[8][48]; /* the start of each text */
} captured_lines;

static void capture_line(int32_t level, const char* module, const char* text, void* user) {
  captured_lines* lines = (captured_lines*)user;
  if (lines->count == 8) return;
  lines->levels[lines->count] = level;
  snprintf(lines->modules[lines->count], sizeof lines->modules[0], "%s", module);
  snprintf(lines->texts[lines->count], sizeof lines->texts[0], "%s", text);
  ++lines->count;
}

/* Standard error while one call retries a 502 once and fails: the library's two
 * progress lines (level 2) and its final-failure line (4) go to the sink or there. */
static void failing_call_with_a_retry(char* stderr_text, size_t capacity) {
  fflush(stderr);
  FILE* file = tmpfile();
  const int saved = dup(2);
  dup2(fileno(file), 2);
  local_server_reset(&g_server);
  CHECK(local_server_add_fault(&g_server, "{\"action\":\"status\",\"status\":502,\"count\":0}") ==
        0);
  asc_info_query query = make_query("tenant-1");
  query.retry.attempts = 2;
  asc_tenant_info tenant;
  asc_error_free(asc_get_tenant_info(&query, &tenant));
  local_server_reset(&g_server);
  dup2(saved, 2);
  close(saved);
  rewind(file);
  const size_t read = fread(stderr_text, 1, capacity - 1, file);
  stderr_text[read] = '\0';
  fclose(file);
}

/* Quiet below warnings by default; a sink takes the lines instead of standard error,
 * as the library's texts with their levels; the level lets every line through, or none. */
static void test_log_lines(void) {
  char written[8192];
  failing_call_with_a_retry(written, sizeof written);
  CHECK(strstr(written, "Reattempts are over") != NULL);
  CHECK(strstr(written, "Schedule retry") == NULL && strstr(written, "Retrying") == NULL);

  captured_lines lines;
  memset(&lines, 0, sizeof lines);
  asc_set_log_sink(capture_line, &lines);
  failing_call_with_a_retry(written, sizeof written);
  CHECK_TEXT(written, "");
  CHECK(lines.count == 1 && lines.levels[0] == ASC_LOG_WARNING);
  CHECK_TEXT(lines.modules[0], "account_server_client");
  CHECK(strncmp(lines.texts[0], "Reattempts are over, request finished with error", 47) == 0);

  memset(&lines, 0, sizeof lines);
  asc_set_log_level(ASC_LOG_DEBUG);
  failing_call_with_a_retry(written, sizeof written);
  CHECK(lines.count == 3);
  CHECK(lines.levels[0] == ASC_LOG_INFO && lines.levels[1] == ASC_LOG_INFO &&
        lines.levels[2] == ASC_LOG_WARNING);
  CHECK(strncmp(lines.texts[0], "Schedule retry #'1' for 'http://", 32) == 0);
  CHECK(strncmp(lines.texts[1], "Retrying 'http://", 17) == 0);

  asc_set_log_sink(NULL, NULL);
  failing_call_with_a_retry(written, sizeof written);
  CHECK(strstr(written, " account_server_client 2 ") != NULL); /* liblogging's line form */
  asc_set_log_level(ASC_LOG_ERROR + 1);
  failing_call_with_a_retry(written, sizeof written);
  CHECK_TEXT(written, "");
  asc_set_log_level(ASC_LOG_WARNING);
}

/* Bad input sends nothing: the server counts no request. */
static void test_refusals_send_nothing(void) {
  local_server_reset(&g_server);
  /* C3 opens a two-byte UTF-8 sequence, and the string ends before its second byte. */
  asc_info_query query = make_query("tenant-\xC3");
  asc_tenant_info tenant;
  CHECK_CODE(asc_get_tenant_info(&query, &tenant), ASC_ERROR_INVALID_UTF8);
  query = make_query("tenant-1");
  /* ED A0 80 would encode the surrogate U+D800, which UTF-8 does not allow although the bytes have
     a well-formed pattern. */
  query.access_token = "token\xED\xA0\x80";
  CHECK_CODE(asc_get_tenant_info(&query, &tenant), ASC_ERROR_INVALID_UTF8);
  CHECK_CODE(asc_get_tenant_info(&query, NULL), ASC_ERROR_NULL_ARGUMENT);
  /* Nothing resets the statistics between the three calls, so one zero covers them all. */
  CHECK(local_server_request_count(&g_server) == 0);
}

/* Checks that error is the library's refusal code, of kind invalid argument, with line;
 * frees it. */
static void check_refusal(asc_error* error, uint32_t code, const char* line) {
  CHECK(error != NULL && asc_error_code(error) == code);
  CHECK(asc_error_get_kind(error) == ASC_KIND_INVALID_ARGUMENT);
  CHECK_TEXT(asc_error_message(error), line);
  asc_error_free(error);
}

/* A null or empty id and a malformed base URL are refused by the library, as invalid
 * arguments, for every operation: the server counts no request. */
static void test_bad_ids_and_base_urls_send_nothing(void) {
  static const char kNoTenant[] = "The tenant id is empty; the request was not sent.";
  static const char kNoClient[] = "The client id is empty; the request was not sent.";
  local_server_reset(&g_server);
  for (int empty = 0; empty < 2; ++empty) {
    const char* id = empty ? "" : NULL;
    asc_info_query query = make_query(id);
    asc_tenant_info tenant;
    asc_agent_info agent;
    asc_storage_info storage;
    asc_client_secret secret;
    check_refusal(asc_get_tenant_info(&query, &tenant), 0x02950032u, kNoTenant);
    check_refusal(asc_get_agent_info(&query, &agent), 0x02950032u,
                  "The agent id is empty; the request was not sent.");
    check_refusal(asc_get_storage_info(&query, &storage), 0x02950032u,
                  "The storage id is empty; the request was not sent.");
    check_refusal(asc_get_client_secret(&query, &secret), 0x02950032u, kNoClient);
    asc_register_params registration;
    memset(&registration, 0, sizeof registration);
    registration.base_url = g_server.base_url;
    registration.client_id = "c-new";
    registration.tenant_id = id;
    registration.authorization = "Bearer x";
    asc_auth_client_credentials credentials;
    check_refusal(asc_register_auth_client(&registration, &credentials), 0x02950032u, kNoTenant);
    registration.client_id = id;
    registration.tenant_id = "tenant-1";
    check_refusal(asc_register_auth_client(&registration, &credentials), 0x02950032u, kNoClient);
    asc_unregister_params unregistration = {g_server.base_url, NULL, "Bearer x"};
    unregistration.client_id = id;
    check_refusal(asc_unregister_auth_client(&unregistration), 0x02950032u, kNoClient);
    asc_client_token_params token;
    memset(&token, 0, sizeof token);
    token.base_url = g_server.base_url;
    token.client_id = id;
    token.client_secret = "s";
    asc_client_token access;
    check_refusal(asc_get_client_token(&token, &access), 0x02950032u, kNoClient);
  }
  {
    char no_scheme[160];
    char with_query[160];
    snprintf(no_scheme, sizeof no_scheme, "%s", g_server.base_url + strlen("http://"));
    snprintf(with_query, sizeof with_query, "%s?a=b", g_server.base_url);
    const char* const bases[] = {no_scheme, with_query, NULL};
    for (size_t i = 0; i < sizeof bases / sizeof bases[0]; ++i) {
      asc_info_query query = make_query("tenant-1");
      query.base_url = bases[i];
      asc_tenant_info tenant;
      asc_error* error = asc_get_tenant_info(&query, &tenant);
      CHECK(error != NULL && asc_error_code(error) == 0x02950033u);
      CHECK(asc_error_get_kind(error) == ASC_KIND_INVALID_ARGUMENT);
      asc_error_free(error);
    }
    /* User information was refused before: now of the same kind. */
    asc_info_query query = make_query("tenant-1");
    query.base_url = "http://user:pw@127.0.0.1:1";
    asc_tenant_info tenant;
    check_refusal(asc_get_tenant_info(&query, &tenant), 0x02950031u,
                  "The base URL holds user information (a name or password before \"@\"); "
                  "the request was not sent.");
  }
  CHECK(local_server_request_count(&g_server) == 0);
}

static void* stop_later(void* unused) {
  (void)unused;
  /* 300 * 1000 * 1000 nanoseconds are 0.3 s, time for the main thread to get its first 502 and
     enter the retry pause. */
  struct timespec pause = {0, 300 * 1000 * 1000};
  nanosleep(&pause, NULL);
  /* The result is freed unchecked; a check would write g_failures, a plain int that the main
     thread uses too. */
  asc_error_free(asc_stop());
  return NULL;
}

/* asc_stop from another thread ends a call that waits in a long retry pause. */
static void test_stop_from_another_thread(void) {
  local_server_reset(&g_server);
  CHECK(local_server_add_fault(&g_server, "{\"action\":\"status\",\"status\":502,\"count\":0}") ==
        0);
  asc_info_query query = make_query("tenant-1");
  query.retry.attempts = 5;
  query.retry.delay_seconds = 60;
  pthread_t stopper;
  CHECK(pthread_create(&stopper, NULL, stop_later, NULL) == 0);
  const double start = monotonic_seconds();
  asc_tenant_info tenant;
  asc_error* error = asc_get_tenant_info(&query, &tenant);
  const double elapsed = monotonic_seconds() - start;
  pthread_join(stopper, NULL);
  CHECK(error != NULL);
  CHECK(asc_error_get_kind(error) == ASC_KIND_CANCELLED);
  CHECK_TEXT(asc_error_message(error), "tenant tenant-1: cancelled, the client was stopped");
  CHECK(elapsed < 30.0); /* one pause alone would be 60 s */
  asc_error_free(error);
  /* A call made while the client is stopped is refused as cancelled too; asc_stop's
   * own refusal of a second stop is not. */
  query.retry.attempts = 1;
  error = asc_get_tenant_info(&query, &tenant);
  CHECK(asc_error_get_kind(error) == ASC_KIND_CANCELLED);
  asc_error_free(error);
  error = asc_stop();
  CHECK(error != NULL && asc_error_get_kind(error) == ASC_KIND_OTHER);
  asc_error_free(error);
  CHECK(local_server_request_count(&g_server) == 1);
  local_server_reset(&g_server);
  CHECK_OK(asc_run()); /* running again for whatever follows */
}

int main(void) {
  if (local_server_start(&g_server, ASC_TEST_SEED) != 0) {
    fprintf(stderr, "c_operations_test: cannot start %s\n", ASC_TEST_LOCAL_SERVER);
    return 1;
  }
  unsetenv("ASC_LOG_LEVEL"); /* the default is under test */
  asc_settings settings;
  asc_settings_init(&settings);
  settings.request_timeout_seconds = 20;
  CHECK_OK(asc_initialize(&settings));
  CHECK_OK(asc_run());
  test_read_operations();
  test_client_round_trip();
  test_error_accessors();
  test_error_kinds();
  test_retry_policies();
  test_refusals_send_nothing();
  test_bad_ids_and_base_urls_send_nothing();
  test_log_lines();
  test_stop_from_another_thread();
  CHECK_OK(asc_stop());
  asc_uninitialize();
  local_server_stop(&g_server);
  if (g_failures != 0) fprintf(stderr, "c_operations_test: %d checks failed\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}
