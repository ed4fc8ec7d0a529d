// A dialog's answer, given once: the first give() closes the dialog and then
// hands the value to the asker; any later one (a button, then the dialog's
// own finished signal) does nothing. UI thread.
#pragma once

#include <QDialog>

#include <functional>
#include <utility>

namespace orvo {

template <typename T>
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(T)> asker) : asker_(std::move(asker)) {}

    void give(QDialog* dialog, T value)
    {
        if (given_) return;
        given_ = true;
        auto asker = std::move(asker_);
        dialog->close();
        if (asker) asker(std::move(value));
    }

private:
    std::function<void(T)> asker_;
    bool given_ = false;
};

}  // namespace orvo
