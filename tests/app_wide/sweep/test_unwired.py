#!/usr/bin/env python3
"""The unwired sweep on a small made-up tree: it reports a hook, setter, signal, component and
install function that only the tests use (a base class counts as used through a class derived from it
in its own header, which is then judged on its own), stays quiet about those the app uses, ignores what
comments and strings say, and fails on an entry outside the allowlist or one without a reason."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.normpath(os.path.join(HERE, "..", "..", "..", "tools", "sweep", "unwired.py"))
sys.path.insert(0, os.path.dirname(SCRIPT))
import unwired  # noqa: E402

HEADER = """
#pragma once
#include <functional>
namespace quilta {
using Prefetcher = std::function<void(int)>;
class QUILTA_APP_EXPORT Header : public QWidget {
    Q_OBJECT
public:
    explicit Header(QWidget* parent = nullptr);
    void setNarrow(bool narrow);
    void setTitle(const QString& title);
    std::function<void()> onWired;
    std::function<void()> onTestOnly;
    Prefetcher prefetcher;
    std::function<void()> withDefault = [] {};
signals:
    void drawerRequested();
    void titleClicked();
};
class QUILTA_APP_EXPORT Placeholder : public QAbstractButton {
    Q_OBJECT
public:
    Placeholder();
};
class QUILTA_APP_EXPORT Used : public QWidget {
    Q_OBJECT
};
class QUILTA_APP_EXPORT Face : public QWidget {
    Q_OBJECT
};
class QUILTA_APP_EXPORT FrontFace : public Face {
    Q_OBJECT
};
class QUILTA_APP_EXPORT SpareFace final : public Face {
    Q_OBJECT
};
std::function<QWidget*()>& storiesCard();
void installPrompts();
void installWired();
}
"""

SOURCE = """
#include "header.h"
namespace quilta {
Header::Header(QWidget* parent) : QWidget(parent) {}
void Header::setNarrow(bool narrow) { Q_UNUSED(narrow); }
void Header::setTitle(const QString& title) { Q_UNUSED(title); }
std::function<QWidget*()>& storiesCard() { static std::function<QWidget*()> f; return f; }
void installPrompts() {}
void installWired() {}
Placeholder::Placeholder() {}
}
"""

SHELL = """
#include "header.h"
namespace quilta {
void build(QWidget* w) {
    auto* h = new Header(w);
    h->setTitle("x");  // setNarrow(true) is only said in this comment
    h->onWired = [] {};
    connect(h, &Header::titleClicked, w, [] {});
    const char* text = "setNarrow(true); &Header::drawerRequested";
    auto* u = new Used;
    auto* f = new FrontFace;
    installWired();
}
}
"""

TEST = """
void t() { Header h; h.setNarrow(true); h.onTestOnly = [] {}; h.prefetcher = nullptr;
           storiesCard() = [] { return nullptr; }; Placeholder p; installPrompts();
           QSignalSpy s(&h, &Header::drawerRequested); }
"""


class UnwiredSweepTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        root = self.dir.name
        for path, text in {"app/widgets/header.h": HEADER, "app/widgets/header.cpp": SOURCE,
                           "app/screens/shell.cpp": SHELL, "tests/widgets/test_header.cpp": TEST}.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text))
        self.root = root

    def tearDown(self):
        self.dir.cleanup()

    def keys(self):
        return {f.key for f in unwired.sweep(self.root)}

    def test_reports_what_only_the_tests_use(self):
        self.assertEqual(self.keys(), {"setter setNarrow", "signal drawerRequested", "hook onTestOnly", "hook prefetcher",
                                       "hook storiesCard()", "component Placeholder", "component SpareFace",
                                       "install installPrompts"})

    def run_script(self, allowlist):
        path = os.path.join(self.root, "allow.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(allowlist)
        return subprocess.run([sys.executable, SCRIPT, "--root", self.root, "--allowlist", path],
                              capture_output=True, text=True)

    def test_fails_on_new_entries_and_on_entries_without_reason(self):
        everything = "".join(f"{k}  # test seam: made-up\n" for k in sorted(self.keys()))
        self.assertEqual(self.run_script(everything).returncode, 0)
        missing_one = "".join(line + "\n" for line in everything.splitlines() if "setNarrow" not in line)
        result = self.run_script(missing_one)
        self.assertEqual(result.returncode, 1)
        self.assertIn("unwired setter setNarrow", result.stdout)
        without_reason = everything.replace("setter setNarrow  # test seam: made-up", "setter setNarrow")
        result = self.run_script(without_reason)
        self.assertEqual(result.returncode, 1)
        self.assertIn("has no reason", result.stdout)
        stale = everything + "setter setGone  # test seam: gone\n"
        result = self.run_script(stale)
        self.assertEqual(result.returncode, 0)
        self.assertIn("no longer found", result.stdout)


if __name__ == "__main__":
    unittest.main()
