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
    <name>MeetingAudioError</name>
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
</TS>
