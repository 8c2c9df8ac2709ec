// ServiceFixture: a scene on a stepped clock with the stand-in of the REST service running on 127.0.0.1 and
// the clients' base address pointed at it; helpers to await a client call on the main thread. Main thread
// only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "engine/async/Task.h"
#include "service/core/ApiSettings.h"
#include "support/ServiceStandIn.h"
#include "tests/support/SceneFixture.h"

namespace Tavrisk::Testing {

class ServiceFixture : public Engine::Testing::SceneFixture {
protected:
    // A bound on real waits that only a broken test reaches.
    static constexpr auto kSafety = std::chrono::seconds(10);

    void SetUp() override {
        SceneFixture::SetUp();
        server_.Start();
        Settings::ApiSettings::ActiveUrl() = server_.BaseUrl();
    }
    void TearDown() override {
        server_.Stop();
        SceneFixture::TearDown();
    }

    // Runs the main thread until `task` ends and gives back its outcome.
    template <class T>
    T Await(const Engine::Task<T>& task) {
        EXPECT_TRUE(StepUntilComplete(task));
        return task.Result();
    }
    // The failure of `task`, as E.
    template <class E, class T>
    E Failure(const Engine::Task<T>& task) {
        EXPECT_TRUE(StepUntilComplete(task));
        try {
            task.Result();
        } catch (const E& e) {
            return e;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "another failure: " << e.what();
            throw;
        }
        ADD_FAILURE() << "the task succeeded";
        throw std::logic_error("no failure");
    }

    Support::ServiceStandIn server_;
};

}  // namespace Tavrisk::Testing
