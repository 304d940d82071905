#pragma once
// Holds the realtime channel's parse worker while it lives, so inbound texts wait on their way
// to the sink (Realtime::eventsParsing() counts them): a test can end or replace the channel
// while a text is still being parsed.
#include "core/net/realtime.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>

namespace quilta::test {

class ParseHold {
public:
    ParseHold() {
        Realtime::parsePool().start([this] {
            started_.release();
            gate_.acquire();
        });
        started_.acquire();  // the worker is taken
    }
    ~ParseHold() { release(); }
    ParseHold(const ParseHold&) = delete;
    ParseHold& operator=(const ParseHold&) = delete;

    void release() {
        if (released_) return;
        released_ = true;
        gate_.release();
    }

private:
    QSemaphore started_, gate_;
    bool released_ = false;
};

}  // namespace quilta::test
