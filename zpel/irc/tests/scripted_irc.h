// A scripted IRC server for in-process tests: tests/scripted-server.py on
// a port of its own, playing the script the test gives, and a zPelSocket
// connected to it.  Everything lives in the test's scratch directory.
#pragma once

#include <QProcess>

#include <fstream>
#include <memory>
#include <string>

#include "read_text.h"
#include "scratch_dir.h"
#include "toolkit_env.h"
#include "wait_scale.h"
#include "zPelSocket.h"

struct ScriptedIrc {
    zarntest::ScratchDir dir{"zpel-irc"};
    QProcess server;
    std::unique_ptr<zPelSocket> socket;
    bool up = false;

    // False when the server does not come up or the connect fails.
    bool start(const std::string& script) {
        std::ofstream(dir / "script") << script;
        server.start("python3",
                     {QString(ZARN_TESTS_DIR) + "/scripted-server.py", "--port-file",
                      QString::fromStdString(dir / "port"), "--log",
                      QString::fromStdString(dir / "log"), "--timeout",
                      QString::number(zarn_scaled(20)), QString::fromStdString(dir / "script")});
        if (!server.waitForStarted(zarn_scaled(5000))) return false;
        if (!waitFor([&] { return !readText(dir / "port").empty(); }, 10000)) return false;
        const std::string port = std::to_string(std::stoi(readText(dir / "port")));
        int error = -1;
        socket = std::make_unique<zPelSocket>(&xWidgetResInfo::root(), nullptr, "127.0.0.1",
                                              port.c_str(), nullptr, nullptr, nullptr, &error);
        if (error) return false;
        QObject::connect(socket.get(), &xSocketTCP::status, socket.get(),
                         [this](int s) { up = s == 0; });
        return waitFor([&] { return up; }, 10000);
    }
    // Closes the connection and waits for the script's verdict.
    int finish() {
        socket.reset();
        if (!waitFor([&] { return server.state() == QProcess::NotRunning; }, 20000)) {
            server.kill();
            server.waitForFinished(zarn_scaled(5000));
            return -1;
        }
        return server.exitCode();
    }
    std::string log() { return readText(dir / "log"); }
    ~ScriptedIrc() {
        socket.reset();
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(zarn_scaled(5000));
        }
    }
};
