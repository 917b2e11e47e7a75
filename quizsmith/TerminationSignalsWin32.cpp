/*
 * Gives the class an empty platform part, so nothing here emits received.
 */
#include "TerminationSignals.h"

struct TerminationSignals::Platform {};

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
    , m_platform(std::make_unique<Platform>())
{
}

TerminationSignals::~TerminationSignals() = default;
