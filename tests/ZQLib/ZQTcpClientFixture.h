// A client under test, its recording callback and the buffers it was given.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ZQTcpClient.h"
#include "ZQTcpTestSupport.h"
#include "ZQTestTcpServer.h"

namespace ZQTest {

class TcpClientFixture : public ::testing::Test {
protected:
    void TearDown() override {
        DestroyClient();
        refused.clear();
        ZQPlatform::SetClock(nullptr);
    }

    // A client whose receive buffers are re-posted from OnReceive, as both real users do.
    ZQLib::CZQTcpClientImpl& MakeClient() {
        cb.repost = [this](ZQLib::CZQTcpDataTransferObject* b) {
            b->ResetBuffer();
            raw.load()->PostReceive(b);
        };
        cb.onConnectUp = [this] {
            if (postOnConnect) raw.load()->PostReceive(NewRecv());
        };
        raw = new ZQLib::CZQTcpClient(&cb);
        return *raw.load()->impl;
    }
    void DestroyClient() {
        delete raw.load();
        raw = nullptr;
    }
    TestFrame* NewRecv(int capacity = 64) {
        std::lock_guard<std::mutex> lock(ownedLock);
        owned.emplace_back(new TestFrame(capacity));
        return owned.back().get();
    }
    TestFrame* NewSend(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(ownedLock);
        owned.emplace_back(TestFrame::Filled(bytes));
        return owned.back().get();
    }
    // Starts connecting the way the trading client does.
    void ConnectInTurn(ZQLib::CZQTcpClientImpl& impl, bool autoReconnect = true) {
        impl.connectMode = ZQLib::ConnectModeInTurn;
        impl.autoReconnect = autoReconnect;
        impl.connectRequest = true;
    }
    // A port that refuses connects while the test runs.
    int RefusedPort() {
        refused.emplace_back(new CZQRefusedPort);
        return refused.back()->Port();
    }

    RecordingCallback cb;
    std::mutex ownedLock;
    std::vector<std::unique_ptr<TestFrame>> owned;  // outlives the client
    std::atomic<bool> postOnConnect{true};
    std::atomic<ZQLib::CZQTcpClient*> raw{nullptr};
    std::vector<std::unique_ptr<CZQRefusedPort>> refused;
};

}  // namespace ZQTest
