#include "features/sales/LastingTexts.h"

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
};

LastingTexts &LastingTexts::shared()
{
    // About a megabyte: labels and product names are far fewer.
    static auto *const texts = new LastingTexts(512 * 1024);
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
    const std::lock_guard lock(d->mutex);
    if (const auto it = d->texts.find(utf8); it != d->texts.end())
        return it->second;
    QString made = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (made.size() + 1 > d->budget)
        return made;
    auto characters = std::make_unique<char16_t[]>(size_t(made.size()) + 1);
    std::copy_n(made.utf16(), made.size() + 1, characters.get()); // with its terminating zero
    const QString lasting
        = QString::fromRawData(reinterpret_cast<const QChar *>(characters.get()), made.size());
    d->storage.push_back(std::move(characters));
    d->budget -= lasting.size() + 1;
    d->texts.emplace(std::string(utf8), lasting);
    return lasting;
}

} // namespace tarnvale::sales
