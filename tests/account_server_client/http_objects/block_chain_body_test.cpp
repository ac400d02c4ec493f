// Chain, block and string bodies, their text and the body write job.
#include "http_objects/block_chain_body.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "account_server_client/fake_http/fake_http.h"
#include "http/async_output_stream.h"

namespace {

// Checks how block chains and string bodies expose their bytes, and how a write job passes on its
// outcome or is cancelled. RecordingStream keeps the blocks and the write handler without
// completing, so a test ends a write itself by calling pending->OnWriteComplete, and
// RecordingHandler collects what then reaches the caller. kAll, the largest uint32_t, is passed to
// Data to ask for everything, whatever the body's size.
constexpr uint32_t kAll = std::numeric_limits<uint32_t>::max();

Http::Block MakeBlock(const std::string& text) {
  auto* bytes = new uint8_t[text.size()];
  std::memcpy(bytes, text.data(), text.size());
  Http::Block block;
  // The array deleter is needed because the bytes come from new[], while shared_ptr<const uint8_t>
  // would by default use plain delete.
  block.data = std::shared_ptr<const uint8_t>(bytes, std::default_delete<const uint8_t[]>());
  block.size = block.capacity = static_cast<uint32_t>(text.size());
  return block;
}

// Keeps the write handler and the abort reasons; completes nothing by itself.
class RecordingStream : public Http::Streams::AsyncOutputStream {
 public:
  uint64_t BytesWritten() const override { return 0; }
  Common::Error Abort(const Common::Error& reason) override {
    aborts.push_back(reason);
    return Common::Error();
  }
  void WriteAsync(const Http::BlockList& blocks,
                  std::shared_ptr<Http::Streams::AsyncWriteHandler> handler) override {
    written.push_back(blocks);
    pending = std::move(handler);
  }

  std::vector<Http::BlockList> written;
  std::vector<Common::Error> aborts;
  std::shared_ptr<Http::Streams::AsyncWriteHandler> pending;
};

class RecordingHandler : public Http::Async::ActionHandler {
 public:
  // Keeps every outcome instead of the last one, so a missing or repeated completion shows up as a
  // wrong count.
  void OnComplete(const Common::Error& error) override { outcomes.push_back(error); }
  std::vector<Common::Error> outcomes;
};

// With no blocks there is nothing to write: the stream must not be called, and the handler is
// completed with success inside AsyncWrite. A job is returned even so.
TEST(BlockChainBodyTest, EmptyChainHasNoDataAndCompletesAtOnce) {
  AccountServer::BlockChainBody body;
  EXPECT_TRUE(body.IsBuffered());
  EXPECT_EQ(body.Size(), 0u);
  EXPECT_EQ(body.Data(kAll), nullptr);
  EXPECT_EQ(AccountServer::BodyToText(body), "");

  RecordingStream stream;
  RecordingHandler handler;
  const auto job = body.AsyncWrite(stream, handler);
  ASSERT_EQ(handler.outcomes.size(), 1u);
  EXPECT_FALSE(handler.outcomes[0].IsFailure());
  EXPECT_TRUE(stream.written.empty());
  EXPECT_NE(job, nullptr);
}

// Differs from the empty chain in holding one block of size 0. Data is therefore not null, the
// empty block does go to the stream, and the handler has to wait for the stream's completion.
TEST(BlockChainBodyTest, EmptyStringBodyIsOneEmptyBlock) {
  AccountServer::StringBody body("");
  EXPECT_EQ(body.Size(), 0u);
  EXPECT_NE(body.Data(kAll), nullptr);

  RecordingStream stream;
  RecordingHandler handler;
  const auto job = body.AsyncWrite(stream, handler);
  ASSERT_EQ(stream.written.size(), 1u);
  ASSERT_EQ(stream.written[0].size(), 1u);
  EXPECT_EQ(stream.written[0][0].size, 0u);
  EXPECT_TRUE(handler.outcomes.empty()) << "the stream has not completed yet";
}

TEST(BlockChainBodyTest, DataJoinsBlocksOnlyWhenTheFirstDoesNotCover) {
  const Http::Block first = MakeBlock("abc");
  AccountServer::BlockChainBody body({first, MakeBlock("defgh")});
  EXPECT_EQ(body.Size(), 8u);
  // The first block holds 3 bytes, so a request for 3 is answered with its own pointer and no
  // copy. A request for 4 reaches into the second block and gives a joined buffer with all 8
  // bytes, not just 4.
  EXPECT_EQ(body.Data(3), first.data.get());
  const uint8_t* joined = body.Data(4);
  ASSERT_NE(joined, first.data.get());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(joined), 8), "abcdefgh");
  EXPECT_EQ(body.Data(kAll), joined);
  EXPECT_EQ(body.Data(4), joined) << "joined once, then reused";
  EXPECT_EQ(AccountServer::BodyToText(body), "abcdefgh");
}

TEST(BlockChainBodyTest, StringBodyCopiesItsTextIncludingNulBytes) {
  // The explicit length of 3 keeps the embedded NUL; built from the literal alone, the string
  // would end after "a".
  std::string text("a\0b", 3);
  AccountServer::StringBody body(text);
  // Changing the source afterwards shows that the body does not refer to the caller's string.
  text[0] = 'x';
  EXPECT_EQ(AccountServer::BodyToText(body), std::string("a\0b", 3));
  ASSERT_EQ(body.GetBlocks().size(), 1u);
  EXPECT_EQ(body.GetBlocks()[0].capacity, 3u);
}

TEST(BlockChainBodyTest, WriteOutcomeReachesHandlerAndBlocksOutliveTheBody) {
  RecordingStream stream;
  RecordingHandler handler;
  std::shared_ptr<Http::Async::Job> job;
  {
    // The body is destroyed at the end of this scope while its write is still pending, so the
    // blocks read below live on only through shared ownership of their data.
    AccountServer::StringBody body("payload");
    job = body.AsyncWrite(stream, handler);
  }
  ASSERT_EQ(stream.written.size(), 1u);
  const Http::Block& block = stream.written[0][0];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data.get()), block.size), "payload");

  job.reset();  // the stream's handler reference keeps the job alive
  const Common::Error failure = FakeHttp::MakeFailure({{0x77, 0x1, "write failed"}});
  stream.pending->OnWriteComplete(failure);
  ASSERT_EQ(handler.outcomes.size(), 1u);
  EXPECT_EQ(handler.outcomes[0].GetHead(), failure.GetHead()) << "passed on unchanged";
}

// Covers a job whose handler was completed before Cancel (the empty chain) and one still pending
// (one block). Both must abort the stream exactly once.
TEST(BlockChainBodyTest, CancelAbortsTheStreamWithTheCancelledWriteError) {
  for (const std::string& content : {std::string(), std::string("x")}) {
    SCOPED_TRACE(content.empty() ? "empty chain" : "one block");
    RecordingStream stream;
    RecordingHandler handler;
    std::unique_ptr<Http::Body> body;
    if (content.empty()) {
      body = std::make_unique<AccountServer::BlockChainBody>();
    } else {
      body = std::make_unique<AccountServer::StringBody>(content);
    }
    const auto job = body->AsyncWrite(stream, handler);
    // The count is 1 for the empty chain and 0 for the pending block, so it is compared with its
    // own earlier value and not with a fixed number.
    const size_t before = handler.outcomes.size();
    job->Cancel();
    EXPECT_EQ(handler.outcomes.size(), before) << "Cancel does not call the handler";
    ASSERT_EQ(stream.aborts.size(), 1u);
    const Common::ErrorRecord* record = stream.aborts[0].GetHead();
    ASSERT_NE(record, nullptr);
    // Code, line, site, function and file are compared with exact values, so moving or renaming
    // the code behind Cancel must not change what its error reports.
    EXPECT_EQ(record->code, 1u);
    EXPECT_EQ(record->line, 69);
    EXPECT_EQ(record->site, 0x2F96D7312B344799ull);
    EXPECT_STREQ(record->function, "Cancel");
    EXPECT_STREQ(record->file, "ext/include/http/utility/body");
    EXPECT_EQ(record->next, nullptr);
    std::u16string message;
    record->ops->message(message, record);
    EXPECT_TRUE(message.empty());
  }
}

}  // namespace
