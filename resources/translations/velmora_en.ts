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
</TS>
