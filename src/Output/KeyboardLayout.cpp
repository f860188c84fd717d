/*
 * Looks up the key code for a character in the current layout and caches the answers per layout
 * ID. keyCode() compares the source's ID with the cached one on each lookup, so a layout switch
 * empties the cache even without invalidate().
 */
#include "Output/KeyboardLayout.h"

#include "Output/OutputLog.h"

KeyboardLayout::KeyboardLayout(KeyboardLayoutSource &source)
    : m_source(source)
{}

void KeyboardLayout::invalidate()
{
    m_cachedSourceID.reset();
    m_cachedKeyCodes.clear();
}

quint32 KeyboardLayout::keyCode(char character, quint32 fallback)
{
    if (!m_source.isAvailable()) {
        qCCritical(Log::output(), "No keyboard layout input source, using the ANSI key");
        return fallback;
    }
    const std::optional<QString> sourceID = m_source.sourceID();
    if (sourceID != m_cachedSourceID) {
        m_cachedSourceID = sourceID;
        m_cachedKeyCodes.clear();
    }
    if (const auto cached = m_cachedKeyCodes.constFind(character);
        cached != m_cachedKeyCodes.cend())
        return *cached;
    // The fallback is cached like a resolved code, so a failed lookup is not repeated until the ID
    // changes.
    const quint32 code = m_source.resolveKeyCode(character).value_or(fallback);
    m_cachedKeyCodes.insert(character, code);
    qCInfo(Log::output(), "Keyboard layout %s: %c is key code 0x%s",
           qUtf8Printable(sourceID.value_or(QStringLiteral("?"))), character,
           qPrintable(QString::number(code, 16).toUpper()));
    return code;
}
