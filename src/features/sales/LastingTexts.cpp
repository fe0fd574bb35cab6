#include "features/sales/LastingTexts.h"

#include "api/Json.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnvale::sales {

struct LastingTexts::Impl {
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::mutex mutex;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts;
    std::vector<std::unique_ptr<char16_t[]>> storage;
    qsizetype budget = 0;
    std::atomic<bool> full = false; // set once nothing more fits

    // What keeping a text takes: its characters with a terminating zero,
    // its UTF-8 key, and about a hundred bytes of bookkeeping.
    static qsizetype cost(qsizetype characters, size_t utf8)
    {
        return (characters + 1) * qsizetype(sizeof(char16_t)) + qsizetype(utf8) + 96;
    }
};

LastingTexts &LastingTexts::shared()
{
    // Labels and product names are far fewer than this holds (some tens of
    // thousands of them).
    static auto *const texts = new LastingTexts(4 * 1024 * 1024);
    return *texts;
}

LastingTexts::LastingTexts(qsizetype budget) : d(new Impl)
{
    d->budget = budget;
}

LastingTexts::~LastingTexts()
{
    delete d;
}

QString LastingTexts::get(std::string_view utf8)
{
    const QString *kept = keep(utf8);
    return kept ? *kept : api::textFromUtf8(utf8);
}

const QString *LastingTexts::keep(std::string_view utf8)
{
    if (d->full.load(std::memory_order_acquire)) {
        // Nothing is added any more, so the texts are read without the lock.
        const auto it = d->texts.find(utf8);
        return it != d->texts.end() ? &it->second : nullptr;
    }
    const std::lock_guard lock(d->mutex);
    if (const auto it = d->texts.find(utf8); it != d->texts.end())
        return &it->second;
    const QString text = api::textFromUtf8(utf8);
    const qsizetype cost = Impl::cost(text.size(), utf8.size());
    if (cost > d->budget) {
        if (d->budget < Impl::cost(0, 0))
            d->full.store(true, std::memory_order_release);
        return nullptr;
    }
    auto characters = std::make_unique<char16_t[]>(size_t(text.size()) + 1);
    std::copy_n(text.constData(), text.size(), reinterpret_cast<QChar *>(characters.get()));
    characters[size_t(text.size())] = u'\0';
    const QString lasting
        = QString::fromRawData(reinterpret_cast<const QChar *>(characters.get()), text.size());
    d->storage.push_back(std::move(characters));
    d->budget -= cost;
    // The map's entries stay where they are made, whatever is added later.
    return &d->texts.emplace(std::string(utf8), lasting).first->second;
}

} // namespace tarnvale::sales
