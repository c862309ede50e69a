#pragma once

#include "app/ui.h"

// Hides the progress when the scope ends, also when it ends by an exception.
class ProgressHider {
public:
    explicit ProgressHider(Progress &p) : fProgress(p) {}
    ~ProgressHider() { fProgress.hide(); }
    ProgressHider(const ProgressHider &) = delete;
    ProgressHider &operator=(const ProgressHider &) = delete;

private:
    Progress &fProgress;
};
