#include "chart/MonthChart.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

// Beside the program first (a folder install, the build), then where a
// system install puts it; tests name the build's folder in the environment.
QStringList Folders()
{
    QStringList folders;
    const QString named = qEnvironmentVariable("CH8BIS_MODULE_DIR");
    if (!named.isEmpty())
        folders << named;
    folders << QCoreApplication::applicationDirPath();
#ifdef CH8BIS_SYSTEM_MODULE_DIR
    folders << QStringLiteral(CH8BIS_SYSTEM_MODULE_DIR);
#endif
    return folders;
}

MakeMonthChartCall Entry(QString* failure)
{
    static QString reason;
    static const MakeMonthChartCall entry = [] {
        // Never unloaded: the charts it made use its code to the end.
        static QLibrary module;
        for (const QString& folder : Folders()) {
            module.setFileName(QDir(folder).filePath(QStringLiteral("ch8bis_chart")));
            if (module.load())
                if (auto call =
                        reinterpret_cast<MakeMonthChartCall>(module.resolve(MonthChartEntry)))
                    return call;
            reason = module.errorString();
        }
        return MakeMonthChartCall(nullptr);
    }();
    if (!entry && failure)
        *failure = reason;
    return entry;
}

} // namespace

std::unique_ptr<MonthChart> MakeMonthChart(QWidget* parent, QString* failure)
{
    const MakeMonthChartCall entry = Entry(failure);
    return std::unique_ptr<MonthChart>(entry ? entry(parent) : nullptr);
}
