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
</TS>
