/* The C interface without a server: the lifecycle and its order, the settings struct's
 * versions, null arguments, text checks, the accessors of a null handle, the versions,
 * the proxy the environment names. C99. */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "account_server/c_client.h"
#include "c_test_support.h"

/* Every operation, called with valid structs (texts as given). */
static asc_error* call_operation(int which, const char* text) {
  asc_info_query query;
  memset(&query, 0, sizeof query);
  query.base_url = "http://127.0.0.1:1";
  query.id = text;
  asc_tenant_info tenant;
  asc_agent_info agent;
  asc_storage_info storage;
  asc_client_secret secret;
  asc_auth_client_credentials credentials;
  asc_client_token token;
  asc_register_params registration;
  memset(&registration, 0, sizeof registration);
  registration.base_url = "http://127.0.0.1:1";
  registration.hostname = text;
  asc_unregister_params unregistration;
  memset(&unregistration, 0, sizeof unregistration);
  unregistration.base_url = "http://127.0.0.1:1";
  unregistration.client_id = text;
  asc_client_token_params token_params;
  memset(&token_params, 0, sizeof token_params);
  token_params.base_url = "http://127.0.0.1:1";
  token_params.client_secret = text;
  switch (which) {
    case 0:
      return asc_get_tenant_info(&query, &tenant);
    case 1:
      return asc_get_agent_info(&query, &agent);
    case 2:
      return asc_get_storage_info(&query, &storage);
    case 3:
      return asc_get_client_secret(&query, &secret);
    case 4:
      return asc_register_auth_client(&registration, &credentials);
    case 5:
      return asc_unregister_auth_client(&unregistration);
    default:
      return asc_get_client_token(&token_params, &token);
  }
}
enum { kOperations = 7 };

/* Before asc_initialize every call is refused with its own code. */
static void test_before_initialize(void) {
  CHECK_CODE(asc_run(), ASC_ERROR_NOT_INITIALIZED);
  CHECK_CODE(asc_stop(), ASC_ERROR_NOT_INITIALIZED);
  for (int which = 0; which < kOperations; ++which) {
    asc_error* error = call_operation(which, "x");
    CHECK(asc_error_get_kind(error) == ASC_KIND_INVALID_ARGUMENT);
    CHECK_CODE(error, ASC_ERROR_NOT_INITIALIZED);
  }
  asc_uninitialize(); /* nothing to undo: harmless */
}

static void test_settings_versions(void) {
  asc_settings settings;
  asc_settings_init(&settings);
  CHECK(settings.struct_size == sizeof settings);
  CHECK(settings.version == ASC_SETTINGS_VERSION);
  CHECK(settings.connection_attempts == 1 && settings.pool_size == 64);
  CHECK(settings.ca_file == NULL && settings.allow_insecure_tls == 0);

  CHECK_CODE(asc_initialize(NULL), ASC_ERROR_NULL_ARGUMENT);
  struct {
    uint32_t struct_size;
    uint32_t version;
  } layouts[] = {
      {0, 0},                                          /* never passed to asc_settings_init */
      {sizeof settings, ASC_SETTINGS_VERSION + 1},     /* a newer header */
      {sizeof settings + 8, ASC_SETTINGS_VERSION + 1}, /* a newer header, larger struct */
      {sizeof settings - 8, ASC_SETTINGS_VERSION},     /* size and version disagree */
      {sizeof settings, 0},                            /* no version */
  };
  for (size_t i = 0; i < sizeof layouts / sizeof layouts[0]; ++i) {
    asc_settings odd = settings;
    odd.struct_size = layouts[i].struct_size;
    odd.version = layouts[i].version;
    asc_error* error = asc_initialize(&odd);
    CHECK(strstr(asc_error_message(error), "asc_settings_init") != NULL);
    CHECK_CODE(error, ASC_ERROR_SETTINGS_VERSION);
  }
  /* Still not initialized after the refusals. */
  CHECK_CODE(asc_run(), ASC_ERROR_NOT_INITIALIZED);
}

static void test_settings_texts(void) {
  asc_settings settings;
  asc_settings_init(&settings);
  settings.user_agent = "agent \xC3\x28";
  asc_error* error = asc_initialize(&settings);
  CHECK(strstr(asc_error_message(error), "settings.user_agent") != NULL);
  CHECK_CODE(error, ASC_ERROR_INVALID_UTF8);
  CHECK_CODE(asc_run(), ASC_ERROR_NOT_INITIALIZED);
}

static void test_lifecycle(void) {
  asc_settings settings;
  asc_settings_init(&settings);
  settings.user_agent = "c-interface-test/1 \xE2\x9C\x93"; /* valid UTF-8 */
  CHECK_OK(asc_initialize(&settings));
  CHECK_CODE(asc_initialize(&settings), ASC_ERROR_ALREADY_INITIALIZED);
  CHECK_OK(asc_run());
  /* A second run is the library's failure, handed over as it is, with the line the
   * CLI prints for it. */
  asc_error* again = asc_run();
  CHECK(again != NULL && asc_error_code(again) != ASC_ERROR_NOT_INITIALIZED);
  CHECK_TEXT(asc_error_message(again), "starting the client failed");
  asc_error_free(again);
  CHECK_OK(asc_stop());
  asc_error* stopped = asc_stop();
  CHECK_TEXT(asc_error_message(stopped), "stopping the client failed");
  asc_error_free(stopped);
  CHECK_OK(asc_run());
  CHECK_OK(asc_stop());
  asc_uninitialize();
  CHECK_CODE(asc_run(), ASC_ERROR_NOT_INITIALIZED);
  /* Initialized again after an uninitialize. */
  CHECK_OK(asc_initialize(&settings));
  CHECK_OK(asc_run());
  CHECK_OK(asc_stop());
  asc_uninitialize();
}

/* Each operation refuses a null argument struct and a null result. */
static void test_null_arguments(void) {
  asc_settings settings;
  asc_settings_init(&settings);
  CHECK_OK(asc_initialize(&settings));
  asc_info_query query;
  memset(&query, 0, sizeof query);
  asc_tenant_info tenant;
  asc_agent_info agent;
  asc_storage_info storage;
  asc_client_secret secret;
  asc_auth_client_credentials credentials;
  asc_client_token token;
  asc_register_params registration;
  memset(&registration, 0, sizeof registration);
  asc_client_token_params token_params;
  memset(&token_params, 0, sizeof token_params);
  asc_error* errors[] = {
      asc_get_tenant_info(NULL, &tenant),
      asc_get_tenant_info(&query, NULL),
      asc_get_agent_info(NULL, &agent),
      asc_get_agent_info(&query, NULL),
      asc_get_storage_info(NULL, &storage),
      asc_get_storage_info(&query, NULL),
      asc_get_client_secret(NULL, &secret),
      asc_get_client_secret(&query, NULL),
      asc_register_auth_client(NULL, &credentials),
      asc_register_auth_client(&registration, NULL),
      asc_unregister_auth_client(NULL),
      asc_get_client_token(NULL, &token),
      asc_get_client_token(&token_params, NULL),
  };
  for (size_t i = 0; i < sizeof errors / sizeof errors[0]; ++i) {
    CHECK(strstr(asc_error_message(errors[i]), "null pointer") != NULL);
    CHECK_CODE(errors[i], ASC_ERROR_NULL_ARGUMENT);
  }
  /* The result is emptied even when the call is refused, so freeing it is safe. */
  CHECK(tenant.name == NULL && tenant.parent_id == NULL);
  asc_tenant_info_free(&tenant);
  asc_uninitialize();
}

/* A text that is not UTF-8 is refused in every operation and names the member. */
static void test_invalid_utf8(void) {
  static const char* const bad[] = {
      "\x80",             /* a continuation byte alone */
      "ab\xC3",           /* cut off */
      "\xC0\xAF",         /* overlong '/' */
      "\xE0\x80\xAF",     /* overlong, three bytes */
      "\xED\xA0\x80",     /* a surrogate, U+D800 */
      "\xF4\x90\x80\x80", /* above U+10FFFF */
      "\xFF",             /* never in UTF-8 */
  };
  asc_settings settings;
  asc_settings_init(&settings);
  CHECK_OK(asc_initialize(&settings));
  for (int which = 0; which < kOperations; ++which) {
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
      asc_error* error = call_operation(which, bad[i]);
      CHECK(strstr(asc_error_message(error), "is not valid UTF-8") != NULL);
      CHECK_CODE(error, ASC_ERROR_INVALID_UTF8);
    }
  }
  /* The message names the member and never holds the value (it may be a secret). */
  asc_error* error = call_operation(6, "secret\xFF");
  CHECK(strstr(asc_error_message(error), "params.client_secret") != NULL);
  CHECK(strstr(asc_error_text(error), "secret\xFF") == NULL);
  CHECK(strstr(asc_error_text(error), "secret\\xFF") == NULL);
  asc_error_free(error);
  asc_uninitialize();
}

/* The accessors of a null handle and out-of-range records. */
static void test_accessors_without_records(void) {
  CHECK(asc_error_code(NULL) == 0 && asc_error_http_status(NULL) == 0);
  CHECK(asc_error_record_count(NULL) == 0 && asc_error_serialize(NULL, NULL, 0) == 0);
  CHECK_TEXT(asc_error_message(NULL), "");
  CHECK_TEXT(asc_error_text(NULL), "");
  CHECK(asc_error_get_kind(NULL) == ASC_KIND_NONE);
  asc_error_free(NULL);

  asc_error* error = asc_run(); /* not initialized: one record of this interface */
  CHECK(asc_error_record_count(error) == 1);
  CHECK_TEXT(asc_error_record_function(error, 0), "asc_run");
  CHECK_TEXT(asc_error_record_file(error, 0), "account_server_client_c/interface");
  CHECK(asc_error_record_line(error, 0) != 0);
  CHECK(asc_error_record_site(error, 0) >> 32 == 0xA5C0C100u);
  CHECK(asc_error_record_code(error, 1) == 0 && asc_error_record_site(error, 1) == 0);
  CHECK_TEXT(asc_error_record_message(error, 1), "");
  CHECK_TEXT(asc_error_record_file(error, 7), "");
  CHECK(strncmp(asc_error_text(error), "error 0x02980002: asc_run: ", 27) == 0);
  /* The bytes: the format's version byte, then the head's code, little-endian. */
  unsigned char bytes[512];
  const size_t size = asc_error_serialize(error, bytes, sizeof bytes);
  CHECK(size > 13 && size <= sizeof bytes);
  CHECK(bytes[0] == 0x01 && bytes[1] == 0x02 && bytes[2] == 0x00 && bytes[3] == 0x98 &&
        bytes[4] == 0x02);
  unsigned char few[4] = {0, 0, 0, 0xEE};
  CHECK(asc_error_serialize(error, few, 3) == size && few[3] == 0xEE && few[0] == 0x01);
  asc_error_free(error);
}

static void test_versions(void) {
  CHECK_TEXT(asc_version(), ASC_TEST_PROJECT_VERSION);
  const char* curl = asc_curl_version();
  CHECK(curl[0] >= '7' && curl[0] <= '9' && strchr(curl, '.') != NULL);
}

static const char* const kProxyVariables[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                              "HTTPS_PROXY", "all_proxy",  "ALL_PROXY",
                                              "no_proxy",    "NO_PROXY",   NULL};

/* Sets the proxy variables to exactly the NULL-ended name/value pairs given. */
static void set_proxy_environment(const char* const* pairs) {
  for (const char* const* name = kProxyVariables; *name != NULL; ++name) unsetenv(*name);
  for (; pairs[0] != NULL; pairs += 2) setenv(pairs[0], pairs[1], 1);
}

/* The proxy of each URL in the environments curl would read the same way. */
static void test_environment_proxy(void) {
  static const char* const kSchemes[] = {"http_proxy", "http://hp:1", "HTTPS_PROXY", "http://sp:2",
                                         "ALL_PROXY",  "http://ap:3", NULL};
  static const char* const kUpperHttp[] = {"HTTP_PROXY", "http://up:4", NULL};
  static const char* const kEmptyBeforeAll[] = {"http_proxy", "", "all_proxy", "http://ap:3", NULL};
  static const char* const kLists[] = {
      "http_proxy",  "http://hp:1",
      "https_proxy", "http://sp:2",
      "no_proxy",    "Example.COM, .internal.test 10.0.0.0/8,::1,fd00::/8,localhost:8080,[::2]:81",
      NULL};
  static const char* const kUpperList[] = {"http_proxy", "http://hp:1", "NO_PROXY", "example.com",
                                           NULL};
  static const char* const kAll[] = {"http_proxy", "http://hp:1", "no_proxy", " * ", NULL};
  static const char* const kStarInAList[] = {"http_proxy", "http://hp:1", "no_proxy", "*,a.test",
                                             NULL};
  static const char* const kNone[] = {NULL};
  struct {
    const char* const* environment;
    const char* url;
    const char* proxy;
  } cases[] = {
      {kSchemes, "http://a.test/path", "http://hp:1"},
      {kSchemes, "HTTPS://a.test:8443", "http://sp:2"},
      {kSchemes, "ftp://a.test", "http://ap:3"},
      {kUpperHttp, "http://a.test", ""}, /* never HTTP_PROXY, as curl */
      {kEmptyBeforeAll, "http://a.test", "http://ap:3"},
      {kLists, "http://example.com", ""},
      {kLists, "http://www.EXAMPLE.com.:8080/x", ""}, /* a subdomain, case, trailing dot */
      {kLists, "http://notexample.com", "http://hp:1"},
      {kLists, "http://example.com.evil.test", "http://hp:1"},
      {kLists, "https://internal.test", ""}, /* a leading dot changes nothing */
      {kLists, "https://a.b.internal.test/", ""},
      {kLists, "http://10.200.3.4", ""},
      {kLists, "http://11.0.0.1", "http://hp:1"},
      {kLists, "http://[::1]:8080", ""},
      {kLists, "http://[fd12::1]", ""},
      {kLists, "http://[fe80::1]", "http://hp:1"},
      {kLists, "http://localhost:8080", ""},
      {kLists, "http://localhost", "http://hp:1"}, /* port 80 is not 8080 */
      {kLists, "http://[::2]:81", ""},
      {kLists, "http://[::2]", "http://hp:1"},
      {kLists, "http://user:pw@example.com", ""}, /* the host, not the user information */
      {kLists, "http://example.com@a.test", "http://hp:1"},
      {kUpperList, "http://example.com", ""},
      {kAll, "http://a.test", ""},
      {kStarInAList, "http://b.test", "http://hp:1"}, /* "*" is a wildcard only alone */
      {kNone, "http://a.test", ""},
  };
  char proxy[64];
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    set_proxy_environment(cases[i].environment);
    const size_t length = asc_environment_proxy(cases[i].url, proxy, sizeof proxy);
    if (strcmp(proxy, cases[i].proxy) != 0 || length != strlen(cases[i].proxy)) {
      ++g_failures;
      fprintf(stderr, "%s: proxy \"%s\" (length %u), expected \"%s\"\n", cases[i].url, proxy,
              (unsigned)length, cases[i].proxy);
    }
  }
  /* The length is the whole URL's, as snprintf gives it; a null URL has no proxy. */
  set_proxy_environment(kSchemes);
  char few[5] = {'x', 'x', 'x', 'x', 'x'};
  CHECK(asc_environment_proxy("http://a.test", few, sizeof few) == 11);
  CHECK_TEXT(few, "http");
  CHECK(asc_environment_proxy("http://a.test", NULL, 0) == 11);
  CHECK(asc_environment_proxy(NULL, proxy, sizeof proxy) == 0 && proxy[0] == '\0');
  set_proxy_environment(kNone);
}

int main(void) {
  test_before_initialize();
  test_settings_versions();
  test_settings_texts();
  test_lifecycle();
  test_null_arguments();
  test_invalid_utf8();
  test_accessors_without_records();
  test_versions();
  test_environment_proxy();
  if (g_failures != 0) fprintf(stderr, "c_interface_test: %d checks failed\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}
