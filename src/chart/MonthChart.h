#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;
class QWidget;

// The summary's bar chart of the sums by month. Qt Charts draws it, and
// brings OpenGL and libraries of its own that the main window never needs:
// they live in a module of their own, loaded when a chart is first made.
class MonthChart
{
public:
    virtual ~MonthChart() = default;

    // The chart's view, a child of the parent it was made for.
    virtual QWidget* view() = 0;
    // One bar a month, labelled as given, its height in euro.
    virtual void showMonths(const QString& title, const QStringList& months,
                            const QList<double>& euros) = 0;
    // The chart laid out afresh at the proportions of place, drawn there.
    virtual void render(QPainter& painter, const QRect& place) = 0;
};

// Made by the module; null with the reason in *failure when the module
// cannot be loaded.
std::unique_ptr<MonthChart> MakeMonthChart(QWidget* parent, QString* failure);

// The module's one entry, by this name.
using MakeMonthChartCall = MonthChart* (*)(QWidget* parent);
inline constexpr char MonthChartEntry[] = "ch8bisMakeMonthChart";
