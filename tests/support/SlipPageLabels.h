#pragma once

#include "page/SlipLayout.h"

#include <QTest>

// A label of the page by its name, as the report designer calls it.
inline SlipLabel& Label(SlipPage& page, const char* name)
{
    const int index = SlipLabelIndex(name);
    if (index < 0)
        qFatal("No slip label %s", name);
    return page.labels[std::size_t(index)];
}
