#pragma once
// A control for tests: attaches itself to a parameter, logs its name on every change and
// runs an optional action, so that tests can see order, skipping and re-entrant removal.

#include <functional>
#include <string>
#include <vector>

#include "params/MediaParam.h"

namespace lumetra::test {

using CallLog = std::vector<std::string>;

struct Probe : MediaControlT<MediaParam> {
    Probe(MediaParam& p, CallLog& log, std::string name)
        : MediaControlT<MediaParam>(&p), log(log), name(std::move(name)) {
        p.Attach(this);
    }
    void OnChange(MediaControl*) override {
        log.push_back(name);
        if (action) action();
    }

    CallLog& log;
    std::string name;
    std::function<void()> action;
};

}  // namespace lumetra::test
