<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>AppLanguage</name>
    <message>
        <source>Jak w systemie (%1)</source>
        <translation>Same as system (%1)</translation>
    </message>
</context>
<context>
    <name>AppState</name>
    <message>
        <source>Ostrzeżenie o pamięci</source>
        <translation>Storage warning</translation>
    </message>
    <message>
        <source>Nie udało się otworzyć bazy historii. Ta sesja działa na bazie tymczasowej, nowe dyktowania nie zostaną zapisane.</source>
        <translation>The history database could not be opened. This session runs on a temporary database; new dictations will not be saved.</translation>
    </message>
    <message>
        <source>Velmora jeszcze przepisuje poprzednie nagranie. Spróbuj za chwilę.</source>
        <translation>Velmora is still transcribing the previous recording. Try again in a moment.</translation>
    </message>
</context>
<context>
    <name>MainSection</name>
    <message>
        <source>Pulpit</source>
        <translation>Dashboard</translation>
    </message>
    <message>
        <source>Spotkania</source>
        <translation>Meetings</translation>
    </message>
    <message>
        <source>Notatki</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Historia</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Transkrypcja pliku</source>
        <translation>File transcription</translation>
    </message>
    <message>
        <source>Słownik</source>
        <translation>Dictionary</translation>
    </message>
    <message>
        <source>Modele</source>
        <translation>Models</translation>
    </message>
    <message>
        <source>Ustawienia</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>MainBanners</name>
    <message>
        <source>Brak uprawnienia Dostępność: skrót i wklejanie nie działają.</source>
        <translation>Accessibility permission missing: the shortcut and pasting do not work.</translation>
    </message>
    <message>
        <source>Uruchom ponownie</source>
        <translation>Relaunch</translation>
    </message>
    <message>
        <source>Włącz dostęp</source>
        <translation>Enable access</translation>
    </message>
    <message>
        <source>Uruchomiona jest stara wersja aplikacji, która używa tego samego skrótu.</source>
        <translation>An old version of the app is running and uses the same shortcut.</translation>
    </message>
    <message>
        <source>Zamknij starą wersję</source>
        <translation>Quit the old version</translation>
    </message>
    <message>
        <source>Model lokalny nie jest pobrany. Dyktowanie nie zadziała, dopóki go nie pobierzesz.</source>
        <translation>The local model is not downloaded. Dictation will not work until you download it.</translation>
    </message>
    <message>
        <source>Przejdź do Modele</source>
        <translation>Go to Models</translation>
    </message>
    <message>
        <source>Pobieram model... %1%</source>
        <translation>Downloading the model... %1%</translation>
    </message>
</context>
<context>
    <name>MainSidebar</name>
    <message>
        <source>Wersja %1</source>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>MeetingAudioError</name>
    <message>
        <source>Nie udało się nagrać dźwięku systemu (kod %1).</source>
        <translation>Could not record the system sound (code %1).</translation>
    </message>
    <message>
        <source>Nie udało się uruchomić mikrofonu: </source>
        <translation>The microphone could not start: </translation>
    </message>
    <message>
        <source>Nie udało się nagrać dźwięku systemu (kod </source>
        <translation>System audio could not be recorded (code </translation>
    </message>
    <message>
        <source>Nieobsługiwany format dźwięku.</source>
        <translation>Unsupported audio format.</translation>
    </message>
</context>
<context>
    <name>SupportCard</name>
    <message>
        <source>Postaw kawę twórcy</source>
        <translation>Buy the maker a coffee</translation>
    </message>
    <message>
        <source>Velmora jest darmowe i takie zostanie. Jeśli oszczędza Ci czas, postaw kawę za 20 zł.</source>
        <translation>Velmora is free and will stay free. If it saves you time, buy a coffee for 20 zł.</translation>
    </message>
    <message>
        <source>Postaw kawę</source>
        <translation>Buy a coffee</translation>
    </message>
    <message>
        <source>Ukryj na dwa tygodnie</source>
        <translation>Hide for two weeks</translation>
    </message>
</context>
<context>
    <name>MeetingRecorder</name>
    <message>
        <source>Brakuje modelu mowy. Pobierz go w zakładce Modele.</source>
        <translation>The speech model is missing. Download it in the Models tab.</translation>
    </message>
    <message>
        <source>Nie udało się zapisać nagrania ścieżki %1: %2</source>
        <translation>The recording of the track %1 could not be saved: %2</translation>
    </message>
    <message>
        <source>Spotkanie w %1, %2</source>
        <translation>Meeting in %1, %2</translation>
    </message>
    <message>
        <source>Spotkanie, %1</source>
        <translation>Meeting, %1</translation>
    </message>
</context>
<context>
    <name>MeetingDetector</name>
    <message>
        <source>Wygląda na spotkanie „%1” w %2. Nagrać notatki?</source>
        <translation>Looks like the meeting “%1” in %2. Record notes?</translation>
    </message>
    <message>
        <source>Wygląda na spotkanie w %1. Nagrać notatki?</source>
        <translation>Looks like a meeting in %1. Record notes?</translation>
    </message>
    <message>
        <source>Nagraj</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>„%1” już się skończyło? Kończę notatki za 15 s.</source>
        <translation>Has “%1” ended? Finishing the notes in 15 s.</translation>
    </message>
    <message>
        <source>Spotkanie w %1 zakończone? Kończę notatki za 15 s.</source>
        <translation>Meeting in %1 over? Finishing the notes in 15 s.</translation>
    </message>
    <message>
        <source>Nagrywaj dalej</source>
        <translation>Keep recording</translation>
    </message>
</context>
<context>
    <name>CalendarReminder</name>
    <message>
        <source>Nagraj</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Za %1 min: „%2” (%3). Nagrać notatki?</source>
        <translation>In %1 min: “%2” (%3). Record notes?</translation>
    </message>
    <message>
        <source>Zaczyna się: „%1” (%2). Nagrać notatki?</source>
        <translation>Starting now: “%1” (%2). Record notes?</translation>
    </message>
</context>
</TS>
