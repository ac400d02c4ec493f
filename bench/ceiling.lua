-- The load benchmark's ceiling: wrk sending the tenant query or the token request.
-- Each wrk thread stops after its share of requests; the last one to finish ends
-- the run (wrk stops on SIGINT), so the run is bounded in count and, by -d, in time.
-- At the end one result line in the load driver's format is written.
--   BENCH_OP=.. BENCH_TRANSPORT=http|https BENCH_THREADS=T BENCH_ROUND=R \
--     wrk -t N -c T -d S -s ceiling.lua <url> -- <tenant|token> <requests> <N>
-- (the environment only labels the result line).

local ffi = require("ffi")
ffi.cdef [[
  typedef struct { char bytes[64]; } bench_mutex_t;
  int pthread_mutex_init(bench_mutex_t* mutex, const void* attributes);
  int pthread_mutex_lock(bench_mutex_t* mutex);
  int pthread_mutex_unlock(bench_mutex_t* mutex);
  void* calloc(size_t count, size_t size);
  int kill(int pid, int signal);
  int getpid(void);
]]

local SIGINT = 2

-- Shared by every thread's Lua state: a mutex and the count of threads that
-- finished. Made once in the setup environment.
ffi.cdef [[
  typedef struct { bench_mutex_t mutex; int finished; } bench_shared_t;
]]
local shared_block = nil
local thread_count = 0

function setup(thread)
  if shared_block == nil then
    shared_block = ffi.cast("bench_shared_t*", ffi.C.calloc(1, ffi.sizeof("bench_shared_t")))
    ffi.C.pthread_mutex_init(shared_block.mutex, nil)
  end
  thread_count = thread_count + 1
  thread:set("shared_address", tonumber(ffi.cast("intptr_t", shared_block)))
  thread:set("thread_index", thread_count)
end

local function share_of(total, threads, index)
  local share = math.floor(total / threads)
  if index <= total % threads then share = share + 1 end
  return share
end

local function configure(op)
  wrk.headers["User-Agent"] = "asc-bench/1"
  wrk.headers["X-Requested-With"] = "XMLHttpRequest"
  if op == "token" then
    wrk.method = "POST"
    wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
    wrk.body = "grant_type=client_credentials&client_id=bench-client" ..
               "&client_secret=bench-secret&scope=tenants.read"
  else
    wrk.headers["Authorization"] = "Bearer bench-access-token"
  end
end

local limit = 0
local answered = 0
local shared = nil
local threads = 1

function init(args)
  configure(args[1] or "tenant")
  shared = ffi.cast("bench_shared_t*", shared_address)
  -- setup() and init() interleave, so the thread count comes as an argument.
  threads = tonumber(args[3] or "1")
  limit = share_of(tonumber(args[2] or "0"), threads, thread_index)
  request_text = wrk.format()
end

function request()
  return request_text
end

local function finish()
  ffi.C.pthread_mutex_lock(shared.mutex)
  shared.finished = shared.finished + 1
  local last = shared.finished == threads
  ffi.C.pthread_mutex_unlock(shared.mutex)
  wrk.thread:stop()
  if last then ffi.C.kill(ffi.C.getpid(), SIGINT) end
end

function response(status, headers, body)
  answered = answered + 1
  if answered == limit then finish() end
end

function done(summary, latency, requests)
  local seconds = summary.duration / 1e6
  local errors = summary.errors
  local failures = errors.connect + errors.read + errors.write + errors.status + errors.timeout
  io.write(string.format(
    "result mode=ceiling op=%s transport=%s threads=%s round=%s requests=%d failures=%d " ..
    "seconds=%.6f rps=%.1f p50_us=%.2f p99_us=%.2f\n",
    os.getenv("BENCH_OP") or "?", os.getenv("BENCH_TRANSPORT") or "http",
    os.getenv("BENCH_THREADS") or "0",
    os.getenv("BENCH_ROUND") or "0", summary.requests, failures, seconds,
    summary.requests / seconds, latency:percentile(50.0), latency:percentile(99.0)))
end
