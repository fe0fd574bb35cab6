#include "features/alerts/Notifier.h"

namespace tarnvale::alerts {

namespace {
// Where no desktop notifier is built yet, alerts are not shown.
class NoNotifier : public Notifier {
public:
    void show(const Alert &) override { }
};
} // namespace

std::unique_ptr<Notifier> makeDesktopNotifier()
{
    return std::make_unique<NoNotifier>();
}

} // namespace tarnvale::alerts
