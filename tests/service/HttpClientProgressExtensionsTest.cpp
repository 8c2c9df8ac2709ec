#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "engine/async/Dispatcher.h"
#include "engine/http/HttpError.h"
#include "engine/http/HttpSettings.h"
#include "service/core/HttpClientProgressExtensions.h"
#include "support/ServiceStandIn.h"
#include "tests/support/SceneFixture.h"

namespace {

using Engine::CancellationTokenSource;
using Engine::Http::HttpClient;
using Engine::Http::HttpError;
using Engine::Http::HttpErrorKind;
using Tavrisk::HttpClientProgressExtensions;
using Tavrisk::Support::Answer;
using Tavrisk::Support::BodyMode;
using Tavrisk::Support::Fault;
using Tavrisk::Support::ServiceStandIn;

// A destination that keeps what it is given, safe to read while a worker writes, and calls `onWrite` after
// each write (from the writing thread).
class RecordingBuffer : public std::streambuf {
public:
    // Has no lock of its own, so set it before the download starts.
    std::function<void()> onWrite;

    std::string Data() const {
        std::lock_guard lock(mutex_);
        return data_;
    }
    std::size_t Writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }

protected:
    // No put area is ever set, so each write to the stream arrives here directly and counts as one
    // write. That lets the tests count buffers through Writes().
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        {
            std::lock_guard lock(mutex_);
            data_.append(s, static_cast<std::size_t>(n));
            ++writes_;
        }
        // Called after the lock is released, so the callback may use Data() or Writes() without
        // deadlocking on the non-recursive mutex.
        if (onWrite) {
            onWrite();
        }
        return n;
    }
    // Single characters land here because there is no put area. They take the same path as blocks,
    // and an eof argument stores nothing but still reports success through not_eof.
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            char ch = traits_type::to_char_type(c);
            xsputn(&ch, 1);
        }
        return traits_type::not_eof(c);
    }

private:
    mutable std::mutex mutex_;
    std::string data_;
    std::size_t writes_ = 0;
};

// The caller's reporter: records each percentage and the thread it arrived on.
class Percentages : public Engine::IProgress<float> {
public:
    // The fields have no lock. That holds only while reports arrive on the main thread, which is
    // also where the tests read them; allOnMain stays false after a single report from elsewhere.
    void Report(float value) override {
        values.push_back(value);
        allOnMain = allOnMain && Engine::Dispatcher::IsMainThread();
    }
    std::vector<float> values;
    bool allOnMain = true;
};

// Builds a repeatable body that starts 0, 16, 32, 49, 65 and repeats after 2,048 bytes.
// Neighbouring bytes differ, so lost or shifted data shows in a comparison, and the zero bytes
// catch code that treats the body as a C string.
std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 131) >> 3);
    }
    return s;
}

class HttpClientProgressExtensionsTest : public Engine::Testing::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        server_.Start();
    }
    void TearDown() override {
        server_.Stop();
        SceneFixture::TearDown();
    }

    // Registers the answer before the request starts. The copy writes to the fixture's
    // destination_, so the task must be finished before the test ends.
    Engine::Task<void> Download(const Answer& answer, std::shared_ptr<Percentages> progress,
                                Engine::CancellationToken token = {}) {
        server_.On("GET", "/package", answer);
        return HttpClientProgressExtensions::DownloadDataAsync(HttpClient(), server_.BaseUrl() + "/package",
                                                               destination_, std::move(progress), token);
    }
    // Runs the task to its end; the failure it ended with, if any.
    std::exception_ptr Finish(const Engine::Task<void>& task) {
        EXPECT_TRUE(StepUntilComplete(task));
        try {
            task.Result();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    ServiceStandIn server_;
    // Declared before destination_, which keeps a pointer to it; members are destroyed in reverse
    // order, so the stream goes first.
    RecordingBuffer buffer_;
    std::ostream destination_{&buffer_};
};

TEST_F(HttpClientProgressExtensionsTest, ReportsEachFullBufferAsAPercentage) {
    const std::string body = Bytes(1'000'000);
    auto progress = std::make_shared<Percentages>();
    EXPECT_EQ(Finish(Download(Answer::Text(200, body), progress)), nullptr);
    // Reports travel through the main thread's queue and may land after the copy has ended.
    StepFrames(2);

    EXPECT_EQ(buffer_.Data(), body);
    // 12 × 81,920 = 983,040 bytes, which leaves 16,960 for the thirteenth write.
    EXPECT_EQ(buffer_.Writes(), 13u) << "12 buffers of 81,920 bytes and the rest";
    ASSERT_EQ(progress->values.size(), 13u);
    // One buffer of 81,920 out of 1,000,000 bytes is 8.192 %, and two are 16.384 %.
    EXPECT_FLOAT_EQ(progress->values.front(), 8.192f);
    EXPECT_FLOAT_EQ(progress->values[1], 16.384f);
    // Compared exactly: the last report must divide the full length by itself, with no rounding
    // left over.
    EXPECT_EQ(progress->values.back(), 100.0f);
    EXPECT_TRUE(std::is_sorted(progress->values.begin(), progress->values.end()));
    EXPECT_TRUE(progress->allOnMain) << "reports come back to the thread that started the download";
}

TEST_F(HttpClientProgressExtensionsTest, WithoutLengthOrReporterTheCopyIsPlainAndIgnoresTheToken) {
    struct Case {
        const char* name;
        Answer answer;
        bool reporter;
    };
    const std::string body = Bytes(300'000);
    const Case cases[] = {
        {"chunked", Answer::Text(200, body).WithMode(BodyMode::Chunked, 50'000), true},
        {"no length", Answer::Text(200, body).WithMode(BodyMode::NoLength), true},
        {"no reporter", Answer::Text(200, body), false},
    };
    for (const Case& c : cases) {
        RecordingBuffer buffer;
        std::ostream destination(&buffer);
        CancellationTokenSource source;
        // Cancelled once the headers have come and the copy has begun: it goes on regardless.
        buffer.onWrite = [&source] {
            // Only the first write cancels; later writes find the request already made.
            if (!source.IsCancellationRequested()) {
                source.Cancel();
            }
        };
        auto progress = c.reporter ? std::make_shared<Percentages>() : nullptr;
        server_.On("GET", "/package", c.answer);
        auto task = HttpClientProgressExtensions::DownloadDataAsync(
            HttpClient(), server_.BaseUrl() + "/package", destination, progress, source.Token());
        EXPECT_EQ(Finish(task), nullptr) << c.name;
        EXPECT_EQ(buffer.Data(), body) << c.name;
        if (progress) {
            EXPECT_TRUE(progress->values.empty()) << c.name;
        }
    }
}

// A length of zero offers no meaningful percentage, so the copy has to end before it writes or
// reports anything.
TEST_F(HttpClientProgressExtensionsTest, AnEmptyBodyEndsAtOnceWithoutReports) {
    auto progress = std::make_shared<Percentages>();
    EXPECT_EQ(Finish(Download(Answer::Text(200, ""), progress)), nullptr);
    EXPECT_TRUE(progress->values.empty());
    EXPECT_EQ(buffer_.Writes(), 0u);
}

TEST_F(HttpClientProgressExtensionsTest, CancellingKeepsWhatWasWritten) {
    CancellationTokenSource source;
    // Cancels from inside the first write, so that buffer is already stored when the token
    // changes.
    buffer_.onWrite = [&source] {
        if (!source.IsCancellationRequested()) {
            source.Cancel();
        }
    };
    auto progress = std::make_shared<Percentages>();
    const std::string body = Bytes(1'000'000);
    const std::exception_ptr failure = Finish(Download(Answer::Text(200, body), progress, source.Token()));
    ASSERT_NE(failure, nullptr);
    EXPECT_THROW(std::rethrow_exception(failure), Engine::OperationCanceledException);
    EXPECT_EQ(buffer_.Data(), body.substr(0, HttpClientProgressExtensions::kBufferSize));
    StepFrames(2);
    // The buffer written before the cancellation took effect is still reported. The frames stepped
    // above give any surplus report time to arrive and be counted.
    EXPECT_EQ(progress->values.size(), 1u);
}

// Every time-out lies far beyond the test's patience: only the token can end this download in time.
TEST_F(HttpClientProgressExtensionsTest, CancellingDuringAStalledReadEndsAtOnceAsACancellation) {
    Engine::Http::HttpSettings patient;
    patient.responseHeadersTimeout = std::chrono::seconds(600);
    patient.lowSpeedTime = std::chrono::seconds(600);
    const std::string body = Bytes(2'000'000);
    // The server sends half of the body and then stalls. That is 12 whole buffers (983,040 bytes)
    // plus 16,960 bytes that cannot fill another, so the copy ends up waiting in a read.
    server_.On("GET", "/package", Answer::Text(200, body).WithFault(Fault::StallMidBody, 1'000'000));
    CancellationTokenSource source;
    auto progress = std::make_shared<Percentages>();
    // The caller's reporter cancels from the main thread once it sees 40 %.
    class CancelAt : public Engine::IProgress<float> {
    public:
        // Holds a copy of the source. Copies must share their state, since the download watches a
        // token taken from the test's own source.
        CancelAt(std::shared_ptr<Percentages> inner, CancellationTokenSource source)
            : inner_(std::move(inner)), source_(std::move(source)) {}
        void Report(float value) override {
            inner_->Report(value);
            // Nine buffers make 36.864 % and ten make 40.96 %, so the tenth report is the first to
            // cancel.
            if (value >= 40 && !source_.IsCancellationRequested()) {
                source_.Cancel();
            }
        }

    private:
        std::shared_ptr<Percentages> inner_;
        CancellationTokenSource source_;
    };
    auto task = HttpClientProgressExtensions::DownloadDataAsync(
        HttpClient(patient), server_.BaseUrl() + "/package", destination_,
        std::make_shared<CancelAt>(progress, source), source.Token());
    ASSERT_TRUE(StepUntilComplete(task, 5)) << "the cancel did not end the pending read";
    // Comes after the completion check on purpose: releasing the server earlier could end the read
    // by itself and hide whether the token did it.
    server_.ReleaseStalled();
    try {
        task.Result();
        ADD_FAILURE() << "the download succeeded";
    } catch (const Engine::OperationCanceledException&) {
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a cancellation: " << e.what();
    }
    // Whole buffers written so far stay: at least the 40 %, at most what the server sent.
    const std::string written = buffer_.Data();
    // 40 % of 2,000,000 bytes is 800,000. In whole buffers, the size therefore lies between
    // 819,200 and 983,040.
    EXPECT_GE(written.size(), 800'000u);
    EXPECT_LE(written.size(), 1'000'000u);
    EXPECT_EQ(written.size() % HttpClientProgressExtensions::kBufferSize, 0u);
    EXPECT_EQ(written, body.substr(0, written.size()));
}

// HTTP gives chunked framing precedence over a Content-Length. Taking the stated 100 as the total
// would turn 5,000 bytes into 5,000 %.
TEST_F(HttpClientProgressExtensionsTest, ALengthBesideChunkedIsIgnoredSoNoReportPasses100) {
    const std::string body = Bytes(5000);
    auto progress = std::make_shared<Percentages>();
    EXPECT_EQ(
        Finish(Download(
            Answer::Text(200, body).WithMode(BodyMode::Chunked, 1000).WithHeader("Content-Length", "100"),
            progress)),
        nullptr);
    StepFrames(2);
    EXPECT_EQ(buffer_.Data(), body);
    // Also passes when no report came, which is a valid outcome for a body of unknown length.
    for (float value : progress->values) {
        EXPECT_LE(value, 100.0f);
    }
}

TEST_F(HttpClientProgressExtensionsTest, ADroppedConnectionKeepsTheWholeBuffersWritten) {
    const std::string body = Bytes(300'000);
    const std::exception_ptr failure = Finish(Download(
        Answer::Text(200, body).WithFault(Fault::DropMidBody, 200'000), std::make_shared<Percentages>()));
    ASSERT_NE(failure, nullptr);
    try {
        // Exceptions of another type are not caught here and so fail the test.
        std::rethrow_exception(failure);
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpErrorKind::TransferBroken);
    }
    // Of the 200,000 bytes sent, two buffers (163,840 bytes) were full. The remaining 36,160 never
    // filled a third and are not written.
    EXPECT_EQ(buffer_.Data(), body.substr(0, 2 * HttpClientProgressExtensions::kBufferSize));
}

TEST_F(HttpClientProgressExtensionsTest, AnUnsuccessfulStatusWritesNothing) {
    for (int status : {403, 404, 500}) {
        const std::exception_ptr failure =
            Finish(Download(Answer::Text(status, "not here"), std::make_shared<Percentages>()));
        ASSERT_NE(failure, nullptr);
        try {
            std::rethrow_exception(failure);
        } catch (const HttpError& e) {
            EXPECT_EQ(e.kind(), HttpErrorKind::UnsuccessfulStatus);
            EXPECT_EQ(e.status(), status);
        }
    }
    // The buffer is shared by all three rounds, so one check at the end covers every status.
    EXPECT_EQ(buffer_.Writes(), 0u);
}

TEST_F(HttpClientProgressExtensionsTest, RequestFailuresPassThroughBeforeAnythingIsWritten) {
    const std::string address = server_.BaseUrl() + "/package";
    // The address is built first, so the request goes to a port that has just stopped listening.
    server_.Stop();
    auto task = HttpClientProgressExtensions::DownloadDataAsync(HttpClient(), address, destination_, nullptr);
    const std::exception_ptr failure = Finish(task);
    ASSERT_NE(failure, nullptr);
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpErrorKind::Connection);
    }
    EXPECT_EQ(buffer_.Writes(), 0u);
}

TEST_F(HttpClientProgressExtensionsTest, ADestinationThatCannotBeWrittenIsRefused) {
    // The stream is already bad before the call, while the server would answer normally, so the
    // refusal can only come from the destination.
    destination_.setstate(std::ios_base::badbit);
    const std::exception_ptr failure = Finish(Download(Answer::Text(200, Bytes(1000)), nullptr));
    ASSERT_NE(failure, nullptr);
    try {
        std::rethrow_exception(failure);
    } catch (const Tavrisk::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), "'destination' is not writable.");
    }
    EXPECT_EQ(buffer_.Writes(), 0u);
}

}  // namespace
