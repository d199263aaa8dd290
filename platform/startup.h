// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the system needs of the program around the making of its application
// object: on Linux choosing the window system, the start-up diagnostics and
// keeping a session bus from being started; on Windows nothing.
#pragma once

#include <memory>

/// Made before the application object, and told once it stands.
class StartUp {
public:
    StartUp();
    ~StartUp();
    StartUp(const StartUp &) = delete;
    StartUp &operator=(const StartUp &) = delete;

    /// The application object stands.
    void ready();

private:
    struct Held;
    std::unique_ptr<Held> held;
};
