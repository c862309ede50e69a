// The settings file "list.ini": every setting read, then one written back, as the settings window
// does.
#include "fuzzsupport.h"

#include "app/inifile.h"
#include "app/settings.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::init();
    const QString ini = QDir(FuzzSupport::home()).filePath(QStringLiteral("list.ini"));
    {
        QFile f(ini);
        // If the settings file cannot be written, the input is skipped rather than read from a
        // stale file.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const Settings::UserSettings s = Settings::load();
    IniFile file(ini);
    (void)file.value(QStringLiteral("backup"), QStringLiteral("old"), QStringLiteral("none"));
    // Writes the format value just loaded back into the fuzzed file, driving the writer over
    // whatever structure the input left.
    file.setValue(QStringLiteral("print"), QStringLiteral("format"), s.format);
    (void)file.contains(QStringLiteral("print"), QStringLiteral("format"));
    return 0;
}
