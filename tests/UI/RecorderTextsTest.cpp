/*
 * Checks that Polish interface texts have translations in the English catalogue and that the views
 * pick them up. The first test looks up pairs of context and source directly in the catalogue, so
 * it covers texts without building the widgets that show them. The second installs the catalogue
 * in the application and calls the functions that produce the texts, which also covers filled-in
 * placeholders. Both use a scoped object that installs the translator and takes it out again,
 * because an installed translator affects the whole process and would otherwise change the Polish
 * texts other tests expect.
 */
#include "App/Base/AppTranslations.h"
#include "Audio/LevelMeter.h"
#include "UI/Correction/CorrectionView.h"
#include "UI/Recorder/LiveTranscriptCard.h"
#include "UI/Recorder/OrbButton.h"
#include "UI/Recorder/RecorderCompactView.h"
#include "UI/Recorder/RecorderLanguageOptions.h"
#include "UI/Recorder/RecorderModel.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The English catalogue installed for one test.
class English
{
public:
    English()
        : m_catalogue(AppTranslations::catalogue(QStringLiteral("en")))
    {
        // A missing catalogue leaves the object empty; the tests find that out through catalogue()
        // and stop there.
        if (m_catalogue)
            QCoreApplication::installTranslator(m_catalogue.get());
    }
    ~English()
    {
        // Takes the translator out while it is still alive: m_catalogue deletes it as soon as this
        // body ends.
        if (m_catalogue)
            QCoreApplication::removeTranslator(m_catalogue.get());
    }
    const QTranslator *catalogue() const { return m_catalogue.get(); }

private:
    std::unique_ptr<QTranslator> m_catalogue;
};

QString statusIn(DictationPhase phase)
{
    // The level source comes first because the model is built on it. Locals are destroyed in
    // reverse order, so the model is also gone before its source.
    LevelMeter level;
    RecorderModel model(level);
    model.setPhase(phase);
    // With no controls set on the model, the enhancing phase gives the short text, without the "·
    // %1" part.
    return model.statusText();
}

} // namespace

// Every text the recorder, the toasts' neighbours, the correction panel and
// the shortcut control show, exactly as the code asks for it.
TEST(RecorderTextsTest, EveryPolishTextHasAnEnglishEntry)
{
    English english;
    // Stops the test on a missing catalogue, since the loop below calls through the pointer.
    ASSERT_TRUE(english.catalogue());
    // The first string is the translation context, the second the Polish source. Both belong to
    // the lookup key, so "Anuluj" is listed under two contexts and an entry for one does not serve
    // the other. Placeholders such as %1 stay unfilled, because the catalogue is keyed by the raw
    // source.
    const std::pair<const char *, const char *> texts[] = {
        {"RecorderModel", "Nagrywanie... mów swobodnie"},
        {"RecorderModel", "Wstrzymano"},
        {"RecorderModel", "Transkrybuję"},
        {"RecorderModel", "Poprawiam z AI · %1"},
        {"RecorderModel", "Poprawiam z AI"},
        {"RecorderCompactView", "Czas nagrania"},
        {"RecorderCompactView", "Poprawiam z AI"},
        {"RecorderExpandedView", "Domyślny systemowy"},
        {"RecorderExpandedView", "Czas nagrania"},
        {"RecorderExpandedView", "Pauza"},
        {"RecorderExpandedView", "Wznów"},
        {"RecorderExpandedView", "Zakończ"},
        {"RecorderExpandedView", "Mikrofon"},
        {"RecorderExpandedView", "Od następnego nagrania"},
        {"RecorderExpandedView", "Język transkrypcji"},
        {"RecorderExpandedView", "Tryb AI"},
        {"RecorderExpandedView", "Automatycznie kopiuj transkrypcję"},
        {"RecorderExpandedView", "Zapisz transkrypcję po zakończeniu"},
        {"RecorderLanguageOptions", "Automatycznie"},
        {"RecorderAIModeOptions", "Bez AI"},
        {"RecorderAIModeOptions", "Edytuj tryby..."},
        {"OrbButton", "Mikrofon"},
        {"OrbButton", "Zakończ nagrywanie"},
        {"OrbButton", "Przetwarzanie"},
        {"LiveTranscriptCard", "Transkrypcja na żywo"},
        {"LiveTranscriptCard", "Podgląd na żywo jest wyłączony w ustawieniach."},
        {"LiveTranscriptCard", "Mów, a tekst pojawi się tutaj."},
        {"RecorderDemoControls", "Mikrofon wbudowany"},
        {"CorrectionView", "Popraw w Velmora"},
        {"CorrectionView", "Zaznaczone: „%1”"},
        {"CorrectionView", "Poprawna wersja"},
        {"CorrectionView", "Anuluj"},
        {"CorrectionView", "Popraw"},
        {"CorrectionView", "Zapamiętam: %1. Następnym razem poprawię to sam."},
        {"CorrectionView", "Zapamiętam: %1 jako podpowiedź dla AI. Oba słowa istnieją, więc nie "
                           "zamieniam ich na sztywno."},
        {"CorrectionView", "To już znam: %1. Tylko podmienię tekst."},
        {"CorrectionView", "Podmienię tekst, ale nie będę się tego uczyć: to zmiana treści, a nie "
                           "źle rozpoznane słowo."},
        {"CorrectionView", "Podmienię tekst. Nauka jest wyłączona w Ustawieniach."},
        {"CorrectionView", "Wpisz poprawną wersję i naciśnij Enter."},
        {"HotkeyRecorderView", "Zmień"},
        {"HotkeyRecorderView", "Anuluj"},
        {"HotkeyRecorderView", "Naciśnij nowy skrót. Esc anuluje."},
        {"HotkeyRecorderView", "Skrót nagrywania"},
        {"HotkeyRecorderView", "Presety"},
        {"HotkeyRecorderView", "Naciśnij skrót..."},
    };
    for (const auto &[context, source] : texts) {
        SCOPED_TRACE(source);
        // Asks the catalogue itself, not the application, which would fall back to the source
        // text. Here a missing entry gives an empty string.
        const QString translated = english.catalogue()->translate(context, source);
        EXPECT_FALSE(translated.isEmpty());
        // Catches an entry that merely repeats the Polish. The source is decoded as UTF-8 because
        // it holds letters outside ASCII.
        EXPECT_NE(translated, QString::fromUtf8(source));
    }
}

TEST(RecorderTextsTest, TheViewsShowTheirTextsInEnglish)
{
    English english;
    ASSERT_TRUE(english.catalogue());
    using P = SelfLearning::ManualPreview;
    // Each case is a function, so its text is made in the loop below, while the English catalogue
    // is installed. The selection case passes a word with a space before it and a line break after
    // it, and expects both to be trimmed.
    const std::pair<std::function<QString()>, QString> cases[] = {
        {[] { return statusIn(DictationPhase::recording); },
         QStringLiteral("Recording... speak freely")},
        {[] { return statusIn(DictationPhase::paused); }, QStringLiteral("Paused")},
        {[] { return statusIn(DictationPhase::enhancing); }, QStringLiteral("Improving with AI")},
        {[] {
             LevelMeter level;
             RecorderModel model(level);
             model.setPhase(DictationPhase::enhancing);
             return RecorderCompactView::status(model).headline;
         },
         QStringLiteral("Improving with AI")},
        {[] { return OrbButton::look(DictationPhase::paused).accessibleName; },
         QStringLiteral("Stop recording")},
        {[] { return OrbButton::look(DictationPhase::transcribing).accessibleName; },
         QStringLiteral("Processing")},
        {[] {
             return LiveTranscriptCard::content(QString(), DictationPhase::recording, true).text;
         },
         QStringLiteral("Speak, and the text will appear here.")},
        {[] { return RecorderLanguageOptions::name(QStringLiteral("auto"), QLocale::c()); },
         QStringLiteral("Automatic")},
        {[] { return CorrectionView::selectionText(QStringLiteral(" Novatek\n")); },
         QStringLiteral("Selected: “Novatek”")},
        {[] { return CorrectionView::previewLine(P::unchanged()).sentence; },
         QStringLiteral("Type the correct version and press Enter.")},
        {[] {
             // Both words fill the sentence's single %1, joined by an arrow in the order of the
             // pair.
             return CorrectionView::previewLine(
                        P::known({{QStringLiteral("Novatek"), QStringLiteral("Nowatek")}}))
                 .sentence;
         },
         QStringLiteral("I already know this: Novatek → Nowatek. I will only replace the text.")},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(text(), expected);
}
