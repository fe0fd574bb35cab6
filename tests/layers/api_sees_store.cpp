// The service client knows nothing of where the token is kept.
#include "store/SettingsStore.h"
