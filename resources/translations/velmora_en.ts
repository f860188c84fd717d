<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>AIModeDeadlineStepper</name>
    <message>
        <source>Krótszy limit</source>
        <translation>Shorter limit</translation>
    </message>
    <message>
        <source>Dłuższy limit</source>
        <translation>Longer limit</translation>
    </message>
    <message>
        <source>Limit czasu</source>
        <translation>Time limit</translation>
    </message>
</context>
<context>
    <name>AIModeEditorSheet</name>
    <message>
        <source>Nowy tryb</source>
        <translation>New mode</translation>
    </message>
    <message>
        <source>Edytuj tryb</source>
        <translation>Edit mode</translation>
    </message>
    <message>
        <source>Wbudowany</source>
        <translation>Built-in</translation>
    </message>
    <message>
        <source>Nazwa trybu</source>
        <translation>Mode name</translation>
    </message>
    <message>
        <source>Nazwa</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Ikona</source>
        <translation>Icon</translation>
    </message>
    <message>
        <source>Rodzaj</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Limit czasu</source>
        <translation>Time limit</translation>
    </message>
    <message>
        <source>Po tym czasie wklejany jest surowy tekst.</source>
        <translation>After this time the raw text is pasted.</translation>
    </message>
    <message>
        <source>Przywróć oryginalny</source>
        <translation>Restore original</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>Znacznik %1 zostanie zastąpiony listą słów ze Słownika (przy pustym Słowniku ta linia znika). Zakończ prompt poleceniem, by model zwrócił tylko wynik.</source>
        <translation>The %1 marker is replaced with the words from the Dictionary (with an empty Dictionary this line is removed). End the prompt with an instruction to return only the result.</translation>
    </message>
    <message>
        <source>Ten prompt nie używa Słownika, więc model nie zobaczy Twoich słów.</source>
        <translation>This prompt does not use the Dictionary, so the model will not see your words.</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Dodaj tryb</source>
        <translation>Add mode</translation>
    </message>
    <message>
        <source>Zapisz</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Podaj nazwę trybu.</source>
        <translation>Enter a mode name.</translation>
    </message>
    <message>
        <source>Prompt nie może być pusty.</source>
        <translation>The prompt cannot be empty.</translation>
    </message>
</context>
<context>
    <name>AIModeRow</name>
    <message>
        <source>Więcej</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Używaj tego trybu</source>
        <translation>Use this mode</translation>
    </message>
    <message>
        <source>Edytuj</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Duplikuj</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>Przesuń wyżej</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>Przesuń niżej</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>Usuń</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Opcje trybu %1</source>
        <translation>Options of mode %1</translation>
    </message>
    <message>
        <source>Ten tryb jest używany przy dyktowaniu</source>
        <translation>This mode is used when dictating</translation>
    </message>
    <message>
        <source>Kliknij, aby używać tego trybu</source>
        <translation>Click to use this mode</translation>
    </message>
    <message>
        <source>Aktywny tryb</source>
        <translation>Active mode</translation>
    </message>
    <message>
        <source>Ustawia ten tryb jako aktywny</source>
        <translation>Makes this mode the active one</translation>
    </message>
</context>
<context>
    <name>AIModeSymbolGrid</name>
    <message>
        <source>Ikona</source>
        <translation>Icon</translation>
    </message>
</context>
<context>
    <name>AIModeSymbols</name>
    <message>
        <source>Iskry</source>
        <translation>Sparkles</translation>
    </message>
    <message>
        <source>Różdżka</source>
        <translation>Wand</translation>
    </message>
    <message>
        <source>Globus</source>
        <translation>Globe</translation>
    </message>
    <message>
        <source>Litera w dymku</source>
        <translation>Letter in a bubble</translation>
    </message>
    <message>
        <source>Lista</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Lista zadań</source>
        <translation>Checklist</translation>
    </message>
    <message>
        <source>Koperta</source>
        <translation>Envelope</translation>
    </message>
    <message>
        <source>Dymek</source>
        <translation>Speech bubble</translation>
    </message>
    <message>
        <source>Dokument</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Ołówek</source>
        <translation>Pencil</translation>
    </message>
    <message>
        <source>Cytat</source>
        <translation>Quote</translation>
    </message>
    <message>
        <source>Żarówka</source>
        <translation>Light bulb</translation>
    </message>
    <message>
        <source>Teczka</source>
        <translation>Briefcase</translation>
    </message>
    <message>
        <source>Osoby</source>
        <translation>People</translation>
    </message>
    <message>
        <source>Kalendarz</source>
        <translation>Calendar</translation>
    </message>
    <message>
        <source>Rozmowa</source>
        <translation>Conversation</translation>
    </message>
    <message>
        <source>Ikona</source>
        <translation>Icon</translation>
    </message>
</context>
<context>
    <name>AIModeTestPanel</name>
    <message>
        <source>Testuj tryb</source>
        <translation>Test the mode</translation>
    </message>
    <message>
        <source>Sprawdź tryb na przykładowym dyktacie, także przed zapisaniem zmian. Test używa modelu AI wybranego w Modelach.</source>
        <translation>Try the mode on a sample dictation, also before saving your changes. The test uses the AI model chosen in Models.</translation>
    </message>
    <message>
        <source>Wpisz lub wklej przykładowy dyktat</source>
        <translation>Type or paste a sample dictation</translation>
    </message>
    <message>
        <source>Przykładowy dyktat</source>
        <translation>Sample dictation</translation>
    </message>
    <message>
        <source>Testuj</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Czekam na odpowiedź modelu...</source>
        <translation>Waiting for the model's answer...</translation>
    </message>
    <message>
        <source>no to yyy jutro spotkanie o dziesiątej, trzeba przygotować ofertę dla klienta i zadzwonić do Tomka, a i jeszcze faktura</source>
        <translation>so uh tomorrow meeting at ten, we need to prepare an offer for the client and call Tom, oh and also the invoice</translation>
    </message>
    <message>
        <source>Brak dostępu do AI.</source>
        <translation>No access to AI.</translation>
    </message>
    <message>
        <source>Nieznany błąd.</source>
        <translation>Unknown error.</translation>
    </message>
    <message>
        <source>Przykład</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>Przywróć przykładowy dyktat</source>
        <translation>Restore the sample dictation</translation>
    </message>
    <message>
        <source>Wynik</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>To trwało dłużej niż limit trybu (%1). Przy dyktowaniu wkleiłby się surowy tekst.</source>
        <translation>This took longer than the mode's limit (%1). When dictating, the raw text would be pasted.</translation>
    </message>
</context>
<context>
    <name>AIModeTexts</name>
    <message>
        <source>Czyszczenie</source>
        <translation>Cleanup</translation>
    </message>
    <message>
        <source>Przeróbka</source>
        <translation>Rewrite</translation>
    </message>
    <message>
        <source>Tylko poprawia: ten sam język i sens, długość zbliżona do dyktatu. Do 3 słów AI jest pomijane.</source>
        <translation>Only corrects: same language and meaning, length close to the dictation. Up to 3 words, AI is skipped.</translation>
    </message>
    <message>
        <source>Przerabia tekst: tłumaczy, porządkuje, zmienia formę. Odrzucana jest tylko pusta lub ucięta odpowiedź.</source>
        <translation>Reworks the text: translates, organizes, changes the form. Only an empty or cut-off answer is rejected.</translation>
    </message>
    <message>
        <source>limit %1 s</source>
        <translation>limit %1 s</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>AIModesPanel</name>
    <message>
        <source>Tryby AI</source>
        <translation>AI modes</translation>
    </message>
    <message>
        <source>Dodaj tryb</source>
        <translation>Add mode</translation>
    </message>
    <message>
        <source>Tryb decyduje, co AI zrobi z dyktatem: poprawi go, przetłumaczy albo przerobi na e-mail lub listę zadań. Kliknij tryb, aby go używać.</source>
        <translation>The mode decides what AI does with a dictation: corrects it, translates it or turns it into an e-mail or a task list. Click a mode to use it.</translation>
    </message>
    <message>
        <source>Poprawianie przez AI jest wyłączone, więc dyktaty wklejają się bez zmian. Kliknij tryb, aby je włączyć.</source>
        <translation>AI correction is off, so dictations are pasted unchanged. Click a mode to turn it on.</translation>
    </message>
    <message>
        <source>Gdy AI nie odpowie w limicie czasu trybu, wklejany jest surowy tekst.</source>
        <translation>When AI does not answer within the mode's time limit, the raw text is pasted.</translation>
    </message>
    <message>
        <source>Przywróć domyślne tryby</source>
        <translation>Restore default modes</translation>
    </message>
    <message>
        <source>Przywrócić domyślne tryby?</source>
        <translation>Restore the default modes?</translation>
    </message>
    <message>
        <source>Wbudowane tryby wrócą do oryginalnych nazw, promptów i limitów, a usunięte pojawią się ponownie. Twoje własne tryby zostaną bez zmian.</source>
        <translation>Built-in modes return to their original names, prompts and limits, and deleted ones reappear. Your own modes stay unchanged.</translation>
    </message>
    <message>
        <source>Przywróć</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Usunąć tryb „%1”?</source>
        <translation>Delete mode “%1”?</translation>
    </message>
    <message>
        <source>Tryb wbudowany wróci po kliknięciu Przywróć domyślne tryby.</source>
        <translation>A built-in mode comes back when you click Restore default modes.</translation>
    </message>
    <message>
        <source>Tego nie da się cofnąć.</source>
        <translation>This cannot be undone.</translation>
    </message>
    <message>
        <source>Usuń</source>
        <translation>Delete</translation>
    </message>
</context>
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
    <name>AudioPlayerModel</name>
    <message>
        <source>Nie udało się otworzyć nagrania.</source>
        <translation>The recording could not be opened.</translation>
    </message>
</context>
<context>
    <name>AudioPlayerView</name>
    <message>
        <source>Pauza</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Odtwórz</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Prędkość odtwarzania</source>
        <translation>Playback speed</translation>
    </message>
</context>
<context>
    <name>DesignPreviewModesAndFiles</name>
    <message>
        <source>Dzień dobry,

jutro o 10:00 mamy spotkanie. Przygotuję ofertę dla klienta i zadzwonię do Tomka. Pamiętam też o fakturze.

Pozdrawiam</source>
        <translation>Hello,

we have a meeting tomorrow at 10:00. I will prepare the offer for the client and call Tom. I have not forgotten the invoice either.

Best regards</translation>
    </message>
    <message>
        <source>Ustaliliśmy dostawę na przyszły wtorek. Faktura przyjdzie mailem, a płatność w ciągu 14 dni.</source>
        <translation>We agreed on delivery next Tuesday. The invoice will come by e-mail, payment within 14 days.</translation>
    </message>
    <message>
        <source>Nie udało się odczytać pliku audio.</source>
        <translation>The audio file could not be read.</translation>
    </message>
    <message>
        <source>
- Podpisz wiadomość imieniem Ania.</source>
        <translation>
- Sign the message with the name Ania.</translation>
    </message>
</context>
<context>
    <name>GlassScrubber</name>
    <message>
        <source>Pozycja odtwarzania</source>
        <translation>Playback position</translation>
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
    <name>SavePanel</name>
    <message>
        <source>Wybierz pliki audio lub wideo do transkrypcji</source>
        <translation>Choose audio or video files to transcribe</translation>
    </message>
    <message>
        <source>Transkrybuj</source>
        <translation>Transcribe</translation>
    </message>
    <message>
        <source>Pliki audio i wideo (%1)</source>
        <translation>Audio and video files (%1)</translation>
    </message>
    <message>
        <source>Wszystkie pliki (*)</source>
        <translation>All files (*)</translation>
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
    <name>MeetingCloudTranscription</name>
    <message>
        <source>Transkrypt z chmury: %1</source>
        <translation>Cloud transcript: %1</translation>
    </message>
</context>
<context>
    <name>TrackUploadEncoder</name>
    <message>
        <source>Nie udało się przygotować nagrania do wysłania: %1</source>
        <translation>The recording could not be prepared for upload: %1</translation>
    </message>
</context>
<context>
    <name>AskError</name>
    <message>
        <source>W tym spotkaniu jest za mało rozmowy, żeby odpowiedzieć.</source>
        <translation>There is too little conversation in this meeting to answer.</translation>
    </message>
    <message>
        <source>Zapytaj działa po zakończeniu spotkania.</source>
        <translation>Ask works once the meeting has ended.</translation>
    </message>
</context>
<context>
    <name>MeetingCorrectionProcessor</name>
    <message>
        <source>Poprawki AI: </source>
        <translation>AI corrections: </translation>
    </message>
</context>
<context>
    <name>MeetingSummaryError</name>
    <message>
        <source>AI nie odpowiedziało na czas. Spróbuj ponownie.</source>
        <translation>The AI did not answer in time. Try again.</translation>
    </message>
    <message>
        <source>AI zwróciło pustą odpowiedź.</source>
        <translation>The AI returned an empty answer.</translation>
    </message>
    <message>
        <source>Brak dostępu do AI spotkań.</source>
        <translation>No access to meeting AI.</translation>
    </message>
    <message>
        <source>Błąd AI (kod %1). Spróbuj ponownie.</source>
        <translation>AI error (code %1). Try again.</translation>
    </message>
    <message>
        <source>Limit AI w tym miesiącu jest wyczerpany.</source>
        <translation>This month's AI limit is used up.</translation>
    </message>
    <message>
        <source>Za mało rozmowy, żeby zrobić notatki.</source>
        <translation>Too little conversation to make notes.</translation>
    </message>
</context>
<context>
    <name>MeetingTemplate</name>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>Ogólne</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Rekrutacja</source>
        <translation>Recruitment</translation>
    </message>
    <message>
        <source>Rozmowa z klientem</source>
        <translation>Client call</translation>
    </message>
    <message>
        <source>Standup</source>
        <translation>Stand-up</translation>
    </message>
    <message>
        <source>Wykład / webinar</source>
        <translation>Lecture / webinar</translation>
    </message>
</context>
<context>
    <name>MenuBarLabel</name>
    <message>
        <source>Velmora, nagrywanie</source>
        <translation>Velmora, recording</translation>
    </message>
</context>
<context>
    <name>MenuBarMenu</name>
    <message>
        <source>Rozpocznij dyktowanie (%1)</source>
        <translation>Start dictation (%1)</translation>
    </message>
    <message>
        <source>Zakończ dyktowanie</source>
        <translation>Stop dictation</translation>
    </message>
    <message>
        <source>Nagraj spotkanie</source>
        <translation>Record meeting</translation>
    </message>
    <message>
        <source>Zakończ spotkanie</source>
        <translation>End meeting</translation>
    </message>
    <message>
        <source>Nowa notatka głosowa</source>
        <translation>New voice note</translation>
    </message>
    <message>
        <source>Zakończ nagrywanie</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Kopiuj ostatnią transkrypcję</source>
        <translation>Copy last transcript</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Domyślny systemowy</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>Tryb AI</source>
        <translation>AI mode</translation>
    </message>
    <message>
        <source>Bez AI</source>
        <translation>No AI</translation>
    </message>
    <message>
        <source>Edytuj tryby...</source>
        <translation>Edit modes...</translation>
    </message>
    <message>
        <source>Otwórz Velmora</source>
        <translation>Open Velmora</translation>
    </message>
    <message>
        <source>Sprawdź aktualizacje…</source>
        <translation>Check for updates…</translation>
    </message>
    <message>
        <source>Ustawienia...</source>
        <translation>Settings...</translation>
    </message>
    <message>
        <source>Ukryj ikonę na pasku zadań</source>
        <translation>Hide the taskbar icon</translation>
    </message>
    <message>
        <source>Uruchamiaj przy logowaniu</source>
        <translation>Launch at login</translation>
    </message>
    <message>
        <source>Zakończ Velmora</source>
        <translation>Quit Velmora</translation>
    </message>
    <message>
        <source>Historia jest pusta.</source>
        <translation>The history is empty.</translation>
    </message>
</context>
<context>
    <name>AppUpdater</name>
    <message>
        <source>Wersja %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Dostępna jest nowa wersja: %1.</source>
        <translation>A new version is available: %1.</translation>
    </message>
    <message>
        <source>Otwórz stronę</source>
        <translation>Open the page</translation>
    </message>
    <message>
        <source>Masz najnowszą wersję.</source>
        <translation>You have the latest version.</translation>
    </message>
    <message>
        <source>Nie udało się sprawdzić aktualizacji.</source>
        <translation>Could not check for updates.</translation>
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
<context>
    <name>RecorderModel</name>
    <message>
        <source>Nagrywanie... mów swobodnie</source>
        <translation>Recording... speak freely</translation>
    </message>
    <message>
        <source>Wstrzymano</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Transkrybuję</source>
        <translation>Transcribing</translation>
    </message>
    <message>
        <source>Poprawiam z AI · %1</source>
        <translation>Improving with AI · %1</translation>
    </message>
    <message>
        <source>Poprawiam z AI</source>
        <translation>Improving with AI</translation>
    </message>
</context>
<context>
    <name>RecorderCompactView</name>
    <message>
        <source>Czas nagrania</source>
        <translation>Recording time</translation>
    </message>
    <message>
        <source>Poprawiam z AI</source>
        <translation>Improving with AI</translation>
    </message>
</context>
<context>
    <name>RecorderExpandedView</name>
    <message>
        <source>Domyślny systemowy</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>Czas nagrania</source>
        <translation>Recording time</translation>
    </message>
    <message>
        <source>Pauza</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Wznów</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Zakończ</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Od następnego nagrania</source>
        <translation>From the next recording</translation>
    </message>
    <message>
        <source>Język transkrypcji</source>
        <translation>Transcription language</translation>
    </message>
    <message>
        <source>Tryb AI</source>
        <translation>AI mode</translation>
    </message>
    <message>
        <source>Automatycznie kopiuj transkrypcję</source>
        <translation>Copy the transcript automatically</translation>
    </message>
    <message>
        <source>Zapisz transkrypcję po zakończeniu</source>
        <translation>Save the transcript when finished</translation>
    </message>
</context>
<context>
    <name>RecorderLanguageOptions</name>
    <message>
        <source>Automatycznie</source>
        <translation>Automatic</translation>
    </message>
</context>
<context>
    <name>RecorderAIModeOptions</name>
    <message>
        <source>Bez AI</source>
        <translation>No AI</translation>
    </message>
    <message>
        <source>Edytuj tryby...</source>
        <translation>Edit modes...</translation>
    </message>
</context>
<context>
    <name>OrbButton</name>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Zakończ nagrywanie</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Przetwarzanie</source>
        <translation>Processing</translation>
    </message>
</context>
<context>
    <name>LiveTranscriptCard</name>
    <message>
        <source>Transkrypcja na żywo</source>
        <translation>Live transcript</translation>
    </message>
    <message>
        <source>Podgląd na żywo jest wyłączony w ustawieniach.</source>
        <translation>Live preview is turned off in the settings.</translation>
    </message>
    <message>
        <source>Mów, a tekst pojawi się tutaj.</source>
        <translation>Speak, and the text will appear here.</translation>
    </message>
</context>
<context>
    <name>RecorderDemoControls</name>
    <message>
        <source>Mikrofon wbudowany</source>
        <translation>Built-in microphone</translation>
    </message>
</context>
<context>
    <name>CorrectionView</name>
    <message>
        <source>Popraw w Velmora</source>
        <translation>Correct in Velmora</translation>
    </message>
    <message>
        <source>Zaznaczone: „%1”</source>
        <translation>Selected: “%1”</translation>
    </message>
    <message>
        <source>Poprawna wersja</source>
        <translation>Correct version</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Popraw</source>
        <translation>Correct</translation>
    </message>
    <message>
        <source>Zapamiętam: %1. Następnym razem poprawię to sam.</source>
        <translation>I will remember: %1. Next time I will correct it myself.</translation>
    </message>
    <message>
        <source>Zapamiętam: %1 jako podpowiedź dla AI. Oba słowa istnieją, więc nie zamieniam ich na sztywno.</source>
        <translation>I will remember: %1 as a hint for the AI. Both words exist, so I do not replace one with the other outright.</translation>
    </message>
    <message>
        <source>To już znam: %1. Tylko podmienię tekst.</source>
        <translation>I already know this: %1. I will only replace the text.</translation>
    </message>
    <message>
        <source>Podmienię tekst, ale nie będę się tego uczyć: to zmiana treści, a nie źle rozpoznane słowo.</source>
        <translation>I will replace the text but not learn from it: this is a change of content, not a misheard word.</translation>
    </message>
    <message>
        <source>Podmienię tekst. Nauka jest wyłączona w Ustawieniach.</source>
        <translation>I will replace the text. Learning is turned off in Settings.</translation>
    </message>
    <message>
        <source>Wpisz poprawną wersję i naciśnij Enter.</source>
        <translation>Type the correct version and press Enter.</translation>
    </message>
</context>
<context>
    <name>ManualCorrection</name>
    <message>
        <source>„Popraw” potrzebuje uprawnienia Dostępność.</source>
        <translation>“Fix” needs the Accessibility permission.</translation>
    </message>
    <message>
        <source>Zaznacz słowo, które chcesz poprawić, i naciśnij </source>
        <translation>Select the word you want to fix and press </translation>
    </message>
    <message>
        <source>Zaznacz krótszy fragment: słowo albo zdanie.</source>
        <translation>Select a shorter passage: a word or a sentence.</translation>
    </message>
    <message>
        <source>Nie udało się podmienić tekstu. Poprawka jest w schowku.</source>
        <translation>The text could not be replaced. The fix is on the clipboard.</translation>
    </message>
    <message>
        <source>Poprawione. To już znam.</source>
        <translation>Fixed. I already knew this one.</translation>
    </message>
    <message>
        <source>Poprawione. Bez nauki: to zmiana treści.</source>
        <translation>Fixed. Nothing learned: this changes the content.</translation>
    </message>
    <message>
        <source>Poprawione. Nauka jest wyłączona.</source>
        <translation>Fixed. Learning is turned off.</translation>
    </message>
</context>
<context>
    <name>HotkeyRecorderView</name>
    <message>
        <source>Zmień</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Naciśnij nowy skrót. Esc anuluje.</source>
        <translation>Press the new shortcut. Esc cancels.</translation>
    </message>
    <message>
        <source>Skrót nagrywania</source>
        <translation>Recording shortcut</translation>
    </message>
    <message>
        <source>Presety</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>Naciśnij skrót...</source>
        <translation>Press a shortcut...</translation>
    </message>
</context>
<context>
    <name>TranscribeDropZone</name>
    <message>
        <source>Strefa upuszczania plików</source>
        <translation>File drop zone</translation>
    </message>
    <message>
        <source>Upuść tutaj pliki audio lub wideo</source>
        <translation>Drop audio or video files here</translation>
    </message>
    <message>
        <source>Gotowe transkrypcje trafiają do Historii.</source>
        <translation>Finished transcripts go to History.</translation>
    </message>
    <message>
        <source>Wybierz pliki</source>
        <translation>Choose files</translation>
    </message>
</context>
<context>
    <name>TranscribeFileView</name>
    <message>
        <source>Kolejka</source>
        <translation>Queue</translation>
    </message>
    <message>
        <source>Gotowe transkrypcje trafiają do Historii.</source>
        <translation>Finished transcripts go to History.</translation>
    </message>
    <message>
        <source>Wyczyść zakończone</source>
        <translation>Clear finished</translation>
    </message>
    <message>
        <source>Pominięto nieobsługiwane pliki: %1</source>
        <translation>Skipped unsupported files: %1</translation>
    </message>
</context>
<context>
    <name>TranscribeQueueRow</name>
    <message>
        <source>Oczekuje</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>Odczytuję plik...</source>
        <translation>Reading the file...</translation>
    </message>
    <message>
        <source>Transkrybuję...</source>
        <translation>Transcribing...</translation>
    </message>
    <message>
        <source>Poprawiam z AI...</source>
        <translation>Improving with AI...</translation>
    </message>
    <message>
        <source>Gotowe</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Błąd</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Kopiuj tekst</source>
        <translation>Copy text</translation>
    </message>
    <message>
        <source>Spróbuj ponownie</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Usuń z kolejki</source>
        <translation>Remove from queue</translation>
    </message>
</context>
</TS>
