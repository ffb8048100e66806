#include "core/unknown_affixes/unknown_affix_recorder.h"

#include "core/unknown_affixes/unknown_affix_store.h"

namespace tessera {

UnknownAffixRecorder::~UnknownAffixRecorder() {
    finish();
}

void UnknownAffixRecorder::start(Warn warn) {
    start(UnknownAffixStore::at(user_unknown_affixes_folder()), std::move(warn));
}

void UnknownAffixRecorder::start(std::shared_ptr<UnknownAffixStore> store, Warn warn) {
    finish();
    store_ = std::move(store);
    warn_ = std::move(warn);
    warned_ = false;
    {
        std::lock_guard guard(mutex_);
        closing_ = false;
        failure_.clear();
    }
    writer_ = std::thread([this] { _write_loop(); });
}

void UnknownAffixRecorder::report(const LowConfidenceLine& line) {
    _warn_once();
    {
        std::lock_guard guard(mutex_);
        if (!writer_.joinable() || closing_)
            return;
        if (pending_.size() >= MAX_PENDING) {
            if (failure_.empty())
                failure_ = "写入太慢";
            return;
        }
        pending_.push_back(line);
    }
    wake_.notify_one();
}

void UnknownAffixRecorder::finish() {
    if (!writer_.joinable())
        return;
    {
        std::lock_guard guard(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    writer_.join();
    _warn_once();
    warn_ = {};
    store_.reset();
}

void UnknownAffixRecorder::_write_loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return closing_ || !pending_.empty(); });
        if (pending_.empty())
            return;  // closing, and every line is written
        const LowConfidenceLine line = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        const Result<void> recorded = store_->record(line);
        lock.lock();
        if (!recorded && failure_.empty())
            failure_ = recorded.error();
    }
}

void UnknownAffixRecorder::_warn_once() {
    if (warned_ || !warn_)
        return;
    std::string failure;
    {
        std::lock_guard guard(mutex_);
        failure = failure_;
    }
    if (failure.empty())
        return;
    warned_ = true;
    warn_("未知词条无法保存到用户数据文件夹（" + failure + "），运行继续，本次不再提示");
}

}  // namespace tessera
