/* The C tests' checks and their local account server. */
#define _POSIX_C_SOURCE 200809L

#include "c_test_support.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Counts failed checks in one global and manages a server child process from start to stop.
   Starting makes a temporary directory, spawns the program and polls for the file in which the
   server writes its URL; stopping ends the process and removes the directory. The control calls
   build their addresses from that URL, so they need a successful start first. Each of them sends
   one request over its own curl handle and reports failure through its return value, except the
   reset, which ignores it. */
extern char** environ;

int g_failures = 0;

void check_at(int ok, const char* expression, const char* file, int line) {
  if (ok) return;
  ++g_failures;
  fprintf(stderr, "%s:%d: check failed: %s\n", file, line, expression);
}

/* expected must not be null, because it goes straight to strcmp; a null actual counts as a
   failure. */
void check_text_at(const char* actual, const char* expected, const char* file, int line) {
  if (actual != NULL && strcmp(actual, expected) == 0) return;
  ++g_failures;
  fprintf(stderr, "%s:%d: expected \"%s\", got \"%s\"\n", file, line, expected,
          actual == NULL ? "(null)" : actual);
}

/* CHECK_OK passes code 0, which relies on asc_error_code giving 0 for a null error. The text is
   printed before the free, since it comes from the error. */
void check_code_at(asc_error* error, uint32_t code, const char* file, int line) {
  if (asc_error_code(error) != code) {
    ++g_failures;
    fprintf(stderr, "%s:%d: expected code 0x%08X, got 0x%08X\n%s", file, line, (unsigned)code,
            (unsigned)asc_error_code(error), asc_error_text(error));
  }
  asc_error_free(error);
}

double monotonic_seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

/* 0.05 becomes 0 s and about 50,000,000 ns. A signal can cut the sleep short, which a polling loop
   tolerates. */
static void sleep_seconds(double seconds) {
  struct timespec pause;
  pause.tv_sec = (time_t)seconds;
  pause.tv_nsec = (long)((seconds - (double)pause.tv_sec) * 1e9);
  nanosleep(&pause, NULL);
}

/* Reads the URL file once the server has renamed it into place (whole or absent). */
static int read_url_file(const char* path, char* url, size_t capacity) {
  FILE* file = fopen(path, "r");
  if (file == NULL) return -1;
  const int read = fgets(url, (int)capacity, file) != NULL;
  fclose(file);
  if (!read) return -1;
  url[strcspn(url, "\r\n")] = '\0';
  return 0;
}

int local_server_start(local_server* server, const char* seed_file) {
  /* Zeroes mean "no process" and "no directory" to local_server_stop. */
  memset(server, 0, sizeof *server);
  strcpy(server->directory, "/tmp/asc-c-test-XXXXXX");
  if (mkdtemp(server->directory) == NULL) return -1;
  char url_file[96];
  snprintf(url_file, sizeof url_file, "%s/url", server->directory);
  /* Port 0 lets the system pick a free port, so the address is known only from the URL file.
     posix_spawn does not search PATH, and the list must end with NULL. */
  char* argv[] = {(char*)ASC_TEST_LOCAL_SERVER,
                  "--port",
                  "0",
                  "--seed",
                  (char*)seed_file,
                  "--enable-faults",
                  "--quiet",
                  "--url-file",
                  url_file,
                  NULL};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  /* Only standard output is discarded; the server's errors still reach the test's stderr. */
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, NULL, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  server->pid = (int)pid;
  /* 200 rounds of 0.05 s give the server about 10 seconds to appear. */
  for (int i = 0; i < 200; ++i) {
    if (read_url_file(url_file, server->base_url, sizeof server->base_url) == 0) return 0;
    /* WNOHANG returns 0 while the child runs. Getting the pid back means it has exited and been
       reaped, so the pid is cleared and a later stop cannot signal an unrelated process. */
    if (waitpid(pid, NULL, WNOHANG) == pid) {
      server->pid = 0;
      return -1;
    }
    sleep_seconds(0.05);
  }
  local_server_stop(server);
  return -1;
}

void local_server_stop(local_server* server) {
  if (server->pid > 0) {
    kill((pid_t)server->pid, SIGTERM);
    waitpid((pid_t)server->pid, NULL, 0);
    server->pid = 0;
  }
  if (server->directory[0] != '\0') rmdir(server->directory);
}

typedef struct response_text {
  char data[4096];
  size_t size;
} response_text;

static size_t collect(char* bytes, size_t size, size_t count, void* user) {
  response_text* text = (response_text*)user;
  const size_t length = size * count;
  /* One byte stays reserved for the terminator. With 4000 bytes stored and 200 arriving, room is
     95 and the other 105 are dropped. */
  const size_t room = sizeof text->data - 1 - text->size;
  const size_t kept = length < room ? length : room;
  memcpy(text->data + text->size, bytes, kept);
  text->size += kept;
  text->data[text->size] = '\0';
  /* Reports the full length even when text was cut, because curl takes a smaller number as a write
     error and aborts the transfer. */
  return length;
}

/* One request to the server's controls; the HTTP status, or -1. */
static long control(const local_server* server, const char* method, const char* path,
                    const char* body, response_text* answer) {
  char url[128];
  snprintf(url, sizeof url, "%s%s", server->base_url, path);
  CURL* curl = curl_easy_init();
  if (curl == NULL) return -1;
  response_text ignored;
  /* collect needs somewhere to write even when the caller does not want the answer. */
  if (answer == NULL) answer = &ignored;
  answer->size = 0;
  answer->data[0] = '\0';
  curl_easy_setopt(curl, CURLOPT_URL, url);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
  /* curl keeps this pointer without copying the text, so body must stay valid until the request
     has finished. */
  if (body != NULL) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, answer);
  /* Stays -1 if the transfer fails; an HTTP error status still counts as a completed transfer and
     is returned. */
  long status = -1;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return status;
}

int local_server_add_fault(const local_server* server, const char* rule) {
  return control(server, "POST", "/_faults", rule, NULL) == 201 ? 0 : -1;
}

void local_server_reset(const local_server* server) {
  control(server, "DELETE", "/_faults", NULL, NULL);
  control(server, "DELETE", "/_stats", NULL, NULL);
}

long local_server_request_count(const local_server* server) {
  response_text answer;
  if (control(server, "GET", "/_stats", NULL, &answer) != 200) return -1;
  /* A plain text search for the first "total" key, not a JSON parse. strtol skips blanks after the
     colon, so "total": 3 gives 3. */
  const char* total = strstr(answer.data, "\"total\"");
  if (total == NULL) return -1;
  total = strchr(total, ':');
  return total == NULL ? -1 : strtol(total + 1, NULL, 10);
}
