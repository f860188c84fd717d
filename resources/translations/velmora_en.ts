<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>AIMode</name>
    <message>
        <source>%1 (kopia)</source>
        <translation>%1 (copy)</translation>
    </message>
    <message>
        <source>Czyszczenie</source>
        <translation>Cleanup</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Lista zadań</source>
        <translation>To-do list</translation>
    </message>
    <message>
        <source>Mój prompt</source>
        <translation>My prompt</translation>
    </message>
    <message>
        <source>Nowy tryb</source>
        <translation>New mode</translation>
    </message>
    <message>
        <source>Po angielsku</source>
        <translation>In English</translation>
    </message>
    <message>
        <source>Uporządkuj myśli</source>
        <translation>Organize thoughts</translation>
    </message>
</context>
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
        <translation>Waiting for the model&apos;s answer...</translation>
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
        <translation>This took longer than the mode&apos;s limit (%1). When dictating, the raw text would be pasted.</translation>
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
        <translation>When AI does not answer within the mode&apos;s time limit, the raw text is pasted.</translation>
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
    <name>AISummary</name>
    <message>
        <source>Velmora AI, z Twojego konta</source>
        <translation>Velmora AI, through your account</translation>
    </message>
    <message>
        <source>%1, przez Twój klucz API do AI</source>
        <translation>%1, through your AI API key</translation>
    </message>
    <message>
        <source>Brak klucza i konta: AI jeszcze nie działa</source>
        <translation>No key and no account: AI does not work yet</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
</context>
<context>
    <name>APIKeyField</name>
    <message>
        <source>Zapisz</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Sprawdź</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Usuń klucz</source>
        <translation>Remove key</translation>
    </message>
    <message>
        <source>Usunąć klucz?</source>
        <translation>Remove the key?</translation>
    </message>
</context>
<context>
    <name>AccountCard</name>
    <message>
        <source>Wyloguj</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>Zarządzaj kontem w przeglądarce</source>
        <translation>Manage your account in the browser</translation>
    </message>
</context>
<context>
    <name>AccountError</name>
    <message>
        <source>Brak połączenia z internetem.</source>
        <translation>No internet connection.</translation>
    </message>
    <message>
        <source>Limit chmury w tym miesiącu jest wyczerpany.</source>
        <translation>This month&apos;s cloud limit is used up.</translation>
    </message>
    <message>
        <source>Nie udało się wysłać kodu. Spróbuj za chwilę.</source>
        <translation>The code could not be sent. Try again in a moment.</translation>
    </message>
    <message>
        <source>Serwer Velmora nie odpowiada. Spróbuj za chwilę.</source>
        <translation>The Velmora server does not answer. Try again in a moment.</translation>
    </message>
    <message>
        <source>Ten kod nie pasuje albo wygasł.</source>
        <translation>This code does not match or has expired.</translation>
    </message>
    <message>
        <source>To nie wygląda na adres e-mail.</source>
        <translation>That does not look like an e-mail address.</translation>
    </message>
    <message>
        <source>Zaloguj się ponownie.</source>
        <translation>Sign in again.</translation>
    </message>
</context>
<context>
    <name>AccountSettingsPanel</name>
    <message>
        <source>Konto Velmora</source>
        <translation>Velmora account</translation>
    </message>
</context>
<context>
    <name>AccountSignInForm</name>
    <message>
        <source>Zaloguj się, aby Velmora mógł rozpoznawać mowę i poprawiać tekst w chmurze bez własnych kluczy. Wyślemy Ci jednorazowy kod, bez hasła.</source>
        <translation>Sign in so Velmora can recognise speech and polish text in the cloud without keys of your own. We will send you a one-time code, no password.</translation>
    </message>
    <message>
        <source>ola@przyklad.pl</source>
        <translation>ola@example.com</translation>
    </message>
    <message>
        <source>Adres e-mail</source>
        <translation>E-mail address</translation>
    </message>
    <message>
        <source>Wyślij kod</source>
        <translation>Send code</translation>
    </message>
    <message>
        <source>Kod z e-maila</source>
        <translation>Code from the e-mail</translation>
    </message>
    <message>
        <source>Zaloguj</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Wróć</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Wyślij ponownie</source>
        <translation>Send again</translation>
    </message>
    <message>
        <source>Wysłałem kod na %1. Sprawdź pocztę (także spam).</source>
        <translation>I sent a code to %1. Check your mail (spam too).</translation>
    </message>
</context>
<context>
    <name>AccountUsageFormat</name>
    <message>
        <source>AI: %1% limitu</source>
        <translation>AI: %1% of the limit</translation>
    </message>
    <message>
        <source>Chmura: %1 z %2 w tym miesiącu</source>
        <translation>Cloud: %1 of %2 this month</translation>
    </message>
</context>
<context>
    <name>ActivityDayDetail</name>
    <message>
        <source>Nagrania</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>Najedź na dzień, żeby zobaczyć, ile tego dnia podyktowano.</source>
        <translation>Hover over a day to see how much you dictated that day.</translation>
    </message>
    <message>
        <source>Sesje</source>
        <translation>Sessions</translation>
    </message>
    <message>
        <source>Słowa</source>
        <translation>Words</translation>
    </message>
</context>
<context>
    <name>ActivityPanel</name>
    <message>
        <source>%1 z %2 dni</source>
        <translation>%1 of %2 days</translation>
    </message>
    <message>
        <source>%1, słowa: %2</source>
        <translation>%1, words: %2</translation>
    </message>
    <message>
        <source>Aktywność</source>
        <translation>Activity</translation>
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
    <name>AppLanguageRow</name>
    <message>
        <source>Język aplikacji</source>
        <translation>App language</translation>
    </message>
    <message>
        <source>Nowy język po ponownym uruchomieniu. Najpierw zakończ nagrywanie.</source>
        <translation>The new language comes with a restart. Finish recording first.</translation>
    </message>
    <message>
        <source>Nowy język pojawi się po ponownym uruchomieniu Velmora.</source>
        <translation>The new language appears when Velmora restarts.</translation>
    </message>
    <message>
        <source>Uruchom ponownie</source>
        <translation>Restart</translation>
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
    <name>AudioCaptureError</name>
    <message>
        <source>Mikrofon zgłasza nieprawidłowy format dźwięku.</source>
        <translation>The microphone reports an invalid sound format.</translation>
    </message>
    <message>
        <source>Nie udało się przygotować konwersji dźwięku.</source>
        <translation>Could not prepare the sound conversion.</translation>
    </message>
    <message>
        <source>Nie udało się uruchomić nagrywania: </source>
        <translation>Could not start recording: </translation>
    </message>
    <message>
        <source>Nie udało się utworzyć pliku nagrania: </source>
        <translation>Could not create the recording file: </translation>
    </message>
    <message>
        <source>Nie udało się wybrać mikrofonu: </source>
        <translation>Could not select the microphone: </translation>
    </message>
    <message>
        <source>Nie udało się zapisać nagrania: </source>
        <translation>Could not save the recording: </translation>
    </message>
</context>
<context>
    <name>AudioDecoderError</name>
    <message>
        <source>Nie udało się odczytać pliku audio: </source>
        <translation>Could not read the audio file: </translation>
    </message>
    <message>
        <source>Nie udało się zapisać pliku WAV: </source>
        <translation>Could not write the WAV file: </translation>
    </message>
    <message>
        <source>Nieobsługiwany format pliku (.%1).</source>
        <translation>Unsupported file format (.%1).</translation>
    </message>
    <message>
        <source>Plik audio jest pusty.</source>
        <translation>The audio file is empty.</translation>
    </message>
    <message>
        <source>Plik nie zawiera ścieżki audio.</source>
        <translation>The file has no audio track.</translation>
    </message>
    <message>
        <source>Ten format nie jest obsługiwany przez system Linux na tym komputerze.</source>
        <translation>This format is not supported by Linux on this computer.</translation>
    </message>
    <message>
        <source>nieobsługiwana częstotliwość próbkowania %1 Hz.</source>
        <translation>unsupported sample rate %1 Hz.</translation>
    </message>
    <message>
        <source>Nie znaleziono pliku audio.</source>
        <translation>The audio file was not found.</translation>
    </message>
    <message>
        <source>To nie jest plik z nagraniem, tylko folder, kolejka lub urządzenie.</source>
        <translation>This is not a recording file but a folder, a queue or a device.</translation>
    </message>
    <message>
        <source>Plik audio jest za duży, by go odczytać.</source>
        <translation>The audio file is too large to read.</translation>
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
    <name>CSV</name>
    <message>
        <source>Chmura</source>
        <translation>Cloud</translation>
    </message>
</context>
<context>
    <name>CalendarConnectRow</name>
    <message>
        <source>Kalendarz połączony. Nadchodzące spotkania widać na tej stronie, a przed rozmową przypomnę o nagraniu.</source>
        <translation>Calendar connected. Upcoming meetings show on this page, and I will remind you to record before a call.</translation>
    </message>
    <message>
        <source>Kalendarz połączony. W najbliższych 12 godzinach nie ma w nim spotkań; gdy się pojawią, zobaczysz je tutaj.</source>
        <translation>Calendar connected. It has no meetings in the next 12 hours; when some appear, you will see them here.</translation>
    </message>
    <message>
        <source>Nie udało się połączyć: na tym komputerze nie ma kalendarza, który Velmora może odczytać. Google i Outlook działają po dodaniu w Kontach online.</source>
        <translation>Could not connect: this computer has no calendar Velmora can read. Google and Outlook work once added in Online Accounts.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Brak dostępu do kalendarza. Zezwól w Ustawieniach systemowych.</source>
        <translation>No calendar access. Allow it in System Settings.</translation>
    </message>
    <message>
        <source>Nie teraz</source>
        <translation>Not now</translation>
    </message>
    <message>
        <source>Otwórz Ustawienia systemowe</source>
        <translation>Open System Settings</translation>
    </message>
    <message>
        <source>Połącz</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Połącz kalendarz: spotkania dostaną tytuły i uczestników z wydarzeń, a przed rozmową przypomnę o nagraniu. Google i Outlook działają po dodaniu w Kontach online.</source>
        <translation>Connect your calendar: meetings get their titles and participants from events, and I&apos;ll remind you to record before a call. Google and Outlook work once added in Online Accounts.</translation>
    </message>
    <message>
        <source>Velmora ma tylko dostęp do zapisu. Włącz pełny dostęp.</source>
        <translation>Velmora only has write access. Turn on full access.</translation>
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
    <name>CloudSummary</name>
    <message>
        <source>Chmura Velmora, z Twojego konta</source>
        <translation>Velmora Cloud, through your account</translation>
    </message>
    <message>
        <source>Nagrania idą do transkrypcji przez Velmora. Gdy chmura nie odpowie, Velmora użyje modelu lokalnego, jeśli jest pobrany.</source>
        <translation>Recordings are transcribed through Velmora. When the cloud does not answer, Velmora uses the local model if it is downloaded.</translation>
    </message>
    <message>
        <source>Zmień</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Twój klucz API chmury</source>
        <translation>Your cloud API key</translation>
    </message>
    <message>
        <source>Nagrania idą z Twojego komputera prosto do dostawcy chmury. Gdy chmura nie odpowie, Velmora użyje modelu lokalnego, jeśli jest pobrany.</source>
        <translation>Recordings go from your computer straight to the cloud provider. When the cloud does not answer, Velmora uses the local model if it is downloaded.</translation>
    </message>
    <message>
        <source>Brak klucza i konta: chmura jeszcze nie działa</source>
        <translation>No key and no account: the cloud does not work yet</translation>
    </message>
    <message>
        <source>Do tego czasu Velmora przepisuje nagrania na tym komputerze, modelem lokalnym.</source>
        <translation>Until then Velmora transcribes recordings on this computer with the local model.</translation>
    </message>
    <message>
        <source>Dodaj klucz</source>
        <translation>Add key</translation>
    </message>
    <message>
        <source>Transkrypcja w chmurze</source>
        <translation>Cloud transcription</translation>
    </message>
</context>
<context>
    <name>ConfirmAlert</name>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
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
    <name>DashboardView</name>
    <message>
        <source>%1 godz.</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1 godz. %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>Nie udało się wczytać statystyk.</source>
        <translation>Could not load the statistics.</translation>
    </message>
    <message>
        <source>Trend</source>
        <translation>Trend</translation>
    </message>
</context>
<context>
    <name>DatabaseError</name>
    <message>
        <source>Nie znaleziono wpisu w historii.</source>
        <translation>The history entry was not found.</translation>
    </message>
</context>
<context>
    <name>DebugRunner</name>
    <message>
        <source>Baza danych jest w porządku.</source>
        <translation>The database is fine.</translation>
    </message>
    <message>
        <source>Baza danych jest uszkodzona; aplikacja nie zmieni jej pliku, ale część danych może być nieczytelna.</source>
        <translation>The database is damaged; the app will not change its file, but some data may be unreadable.</translation>
    </message>
    <message>
        <source>Nie udało się otworzyć bazy danych; zmiany z tej sesji nie zostaną zapisane.</source>
        <translation>The database could not be opened; this session's changes will not be saved.</translation>
    </message>
    <message>
        <source>Plik bazy danych jest tylko do odczytu: nowe nagrania i zmiany nie zostaną zapisane.</source>
        <translation>The database file is read-only: new recordings and changes will not be saved.</translation>
    </message>
    <message>
        <source>Dysk z danymi jest pełny: dane można czytać, ale nowe nagrania i zmiany nie zostaną zapisane, dopóki nie zwolnisz miejsca.</source>
        <translation>The data disk is full: the data can be read, but new recordings and changes will not be saved until you free some space.</translation>
    </message>
    <message>
        <source>Folder z danymi jest tylko do odczytu: dane można czytać, ale nowe nagrania i zmiany nie zostaną zapisane.</source>
        <translation>The data folder is read-only: the data can be read, but new recordings and changes will not be saved.</translation>
    </message>
</context>
<context>
    <name>DesignPreviewHistory</name>
    <message>
        <source>faktura za prąd</source>
        <translation>electricity bill</translation>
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
    <name>DesignPreviewStates</name>
    <message>
        <source>Zapamiętano słowo „Novatek”.</source>
        <translation>Remembered the word “Novatek”.</translation>
    </message>
    <message>
        <source>Nie udało się przepisać nagrania. Sprawdź połączenie z siecią i spróbuj ponownie za chwilę.</source>
        <translation>The recording could not be transcribed. Check the network connection and try again in a moment.</translation>
    </message>
    <message>
        <source>Wykryto rozmowę w aplikacji Zoom.</source>
        <translation>A call was detected in Zoom.</translation>
    </message>
</context>
<context>
    <name>DictationController</name>
    <message>
        <source>Model lokalny nie jest gotowy. Wróć przyciskiem „Wstecz” do kroku „Model” i pobierz go.</source>
        <translation>The local model is not ready. Go back with “Back” to the “Model” step and download it.</translation>
    </message>
    <message>
        <source>AI pominięte</source>
        <translation>AI skipped</translation>
    </message>
    <message>
        <source>Brak dostępu do mikrofonu. Włącz go w Ustawieniach systemowych.</source>
        <translation>No access to the microphone. Turn it on in the system settings.</translation>
    </message>
    <message>
        <source>Model lokalny jeszcze się przygotowuje. Jeśli to możliwe, tym razem użyję chmury.</source>
        <translation>The local model is still getting ready. If possible, the cloud is used this time.</translation>
    </message>
    <message>
        <source>Na dysku zostało mniej niż 1 GB. Zwolnij miejsce, inaczej nagrania i model mogą przestać działać.</source>
        <translation>Less than 1 GB is left on the disk. Free up space, or recordings and the model may stop working.</translation>
    </message>
    <message>
        <source>Nagranie zachowano, a tekst skopiowano do schowka.</source>
        <translation>The recording was kept and the text copied to the clipboard.</translation>
    </message>
    <message>
        <source>Nagranie zachowano.</source>
        <translation>The recording was kept.</translation>
    </message>
    <message>
        <source>Nie udało się przepisać notatki. Nagranie jest w Notatkach.</source>
        <translation>The note could not be transcribed. The recording is in Notes.</translation>
    </message>
    <message>
        <source>Nie udało się zapisać nagrania w historii.</source>
        <translation>The recording could not be saved in the history.</translation>
    </message>
    <message>
        <source>Otwórz</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Otwórz ustawienia</source>
        <translation>Open settings</translation>
    </message>
    <message>
        <source>Skopiowano - naciśnij Ctrl+V</source>
        <translation>Copied - press Ctrl+V</translation>
    </message>
    <message>
        <source>Tamtej notatki już nie było, więc tekst trafił do nowej.</source>
        <translation>That note was gone, so the text went into a new one.</translation>
    </message>
    <message>
        <source>Włącz dostęp</source>
        <translation>Turn on access</translation>
    </message>
    <message>
        <source>Za krótkie (3 słowa lub mniej)</source>
        <translation>Too short (3 words or fewer)</translation>
    </message>
    <message>
        <source>Zapisano notatkę</source>
        <translation>Note saved</translation>
    </message>
</context>
<context>
    <name>DictationError</name>
    <message>
        <source>Anulowano.</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>Brak dostępu do mikrofonu. Włącz go w Ustawieniach systemowych.</source>
        <translation>No access to the microphone. Turn it on in the system settings.</translation>
    </message>
    <message>
        <source>Brak uprawnienia Dostępność. Tekst skopiowano do schowka.</source>
        <translation>No accessibility permission. The text was copied to the clipboard.</translation>
    </message>
    <message>
        <source>Błąd nagrywania (kod %d).</source>
        <translation>Recording error (code %d).</translation>
    </message>
    <message>
        <source>Nagrywanie przerwał błąd dźwięku. Spróbuj ponownie, a jeśli to się powtórzy, wybierz inny mikrofon w Ustawieniach.</source>
        <translation>A sound error stopped the recording. Try again, and if it happens again, choose another microphone in Settings.</translation>
    </message>
    <message>
        <source>Mikrofon nie przekazał żadnego dźwięku. Sprawdź, czy jest podłączony i nie wyciszony, albo wybierz inny mikrofon.</source>
        <translation>The microphone gave no sound. Check that it is connected and not muted, or choose another microphone.</translation>
    </message>
    <message>
        <source>Model lokalny jeszcze się przygotowuje (jednorazowo, do kilku minut). Spróbuj ponownie za chwilę.</source>
        <translation>The local model is still getting ready (once, up to a few minutes). Try again in a moment.</translation>
    </message>
    <message>
        <source>Model lokalny nie jest gotowy. Pobierz go w zakładce Modele.</source>
        <translation>The local model is not ready. Download it on the Models page.</translation>
    </message>
    <message>
        <source>Nagranie było za krótkie.</source>
        <translation>The recording was too short.</translation>
    </message>
    <message>
        <source>Nic nie usłyszałem.</source>
        <translation>I heard nothing.</translation>
    </message>
    <message>
        <source>Nie znaleziono mikrofonu.</source>
        <translation>No microphone found.</translation>
    </message>
    <message>
        <source>Nie znaleziono mikrofonu. Pokrywa jest zamknięta, podłącz zewnętrzny mikrofon.</source>
        <translation>No microphone found. The lid is closed; connect an external microphone.</translation>
    </message>
</context>
<context>
    <name>DictionaryFileChooser</name>
    <message>
        <source>Plik JSON (*.json)</source>
        <translation>JSON file (*.json)</translation>
    </message>
    <message>
        <source>Wybierz plik słownika (JSON)</source>
        <translation>Choose a dictionary file (JSON)</translation>
    </message>
    <message>
        <source>Eksportuj JSON</source>
        <translation>Export JSON</translation>
    </message>
</context>
<context>
    <name>DictionaryImportError</name>
    <message>
        <source>Nie udało się odczytać pliku.</source>
        <translation>The file could not be read.</translation>
    </message>
    <message>
        <source>Nie udało się zapisać słownika. Zmiany działają tylko do zamknięcia aplikacji.</source>
        <translation>The dictionary could not be saved. The changes last only until the app closes.</translation>
    </message>
    <message>
        <source>To nie jest plik słownika Velmora.</source>
        <translation>This is not a Velmora dictionary file.</translation>
    </message>
</context>
<context>
    <name>DictionaryStore</name>
    <message>
        <source>Maksymalnie %1 znaków na słowo.</source>
        <translation>At most %1 characters per word.</translation>
    </message>
    <message>
        <source>Nie udało się zapisać słownika. Zmiany działają tylko do zamknięcia aplikacji.</source>
        <translation>The dictionary could not be saved. The changes last only until the app closes.</translation>
    </message>
    <message>
        <source>Podaj przynajmniej jedno słowo do zamiany.</source>
        <translation>Enter at least one word to replace.</translation>
    </message>
    <message>
        <source>Podaj tekst zamiany.</source>
        <translation>Enter the replacement text.</translation>
    </message>
    <message>
        <source>Wpisz słowo lub frazę.</source>
        <translation>Enter a word or phrase.</translation>
    </message>
    <message>
        <source>Wszystkie te słowa są już w słowniku.</source>
        <translation>All these words are already in the dictionary.</translation>
    </message>
    <message>
        <source>„%1” jest już używane w innej regule.</source>
        <translation>“%1” is already used in another rule.</translation>
    </message>
    <message>
        <source>„%1” jest już w słowniku.</source>
        <translation>“%1” is already in the dictionary.</translation>
    </message>
</context>
<context>
    <name>DictionaryView</name>
    <message>
        <source>Importuj JSON</source>
        <translation>Import JSON</translation>
    </message>
    <message>
        <source>Eksportuj JSON</source>
        <translation>Export JSON</translation>
    </message>
    <message>
        <source>Słowa i reguły, dzięki którym Velmora pisze Twoje nazwy poprawnie.</source>
        <translation>Words and rules that help Velmora spell your names right.</translation>
    </message>
    <message>
        <source>Nie udało się odczytać słownika</source>
        <translation>The dictionary could not be read</translation>
    </message>
    <message>
        <source>Plik słownika był uszkodzony, więc Velmora zaczęło od domyślnego. Oryginał zachowano jako %1. Po poprawieniu możesz go wczytać przyciskiem Importuj JSON.</source>
        <translation>The dictionary file was damaged, so Velmora started from the default one. The original was kept as %1. Once it is fixed you can load it with Import JSON.</translation>
    </message>
    <message>
        <source>Pokaż w menedżerze plików</source>
        <translation>Show in the file manager</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Słownik nie jest zapisany</source>
        <translation>The dictionary is not saved</translation>
    </message>
    <message>
        <source>Spróbuj ponownie</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Zaimportowano %1 nowych pozycji.</source>
        <translation>Imported %1 new entries.</translation>
    </message>
    <message>
        <source>Zapisano %1.</source>
        <translation>Saved %1.</translation>
    </message>
    <message>
        <source>Nie udało się zapisać pliku: %1</source>
        <translation>Could not save the file: %1</translation>
    </message>
</context>
<context>
    <name>ElevenLabsSection</name>
    <message>
        <source>Klucz API chmury</source>
        <translation>Cloud API key</translation>
    </message>
    <message>
        <source>Skąd wziąć klucz</source>
        <translation>Where to get a key</translation>
    </message>
    <message>
        <source>Z własnym kluczem wybierzesz powyżej, czy chmura działa przez Velmora, czy przez Twój klucz.</source>
        <translation>With your own key you choose above whether the cloud works through Velmora or through your key.</translation>
    </message>
    <message>
        <source>Klucz usunięty. Działa Chmura Velmora.</source>
        <translation>Key removed. Velmora Cloud is in use.</translation>
    </message>
    <message>
        <source>Transkrypcja w chmurze pójdzie wtedy przez Chmurę Velmora.</source>
        <translation>Cloud transcription will then go through Velmora Cloud.</translation>
    </message>
    <message>
        <source>Nagrania będą wtedy przepisywane na tym komputerze, modelem lokalnym, dopóki nie dodasz klucza ponownie.</source>
        <translation>Recordings will then be transcribed on this computer with the local model until you add a key again.</translation>
    </message>
</context>
<context>
    <name>Enhancement</name>
    <message>
        <source>Model nie odpowiedział na czas.</source>
        <translation>The model did not answer in time.</translation>
    </message>
    <message>
        <source>Błąd AI %1</source>
        <translation>AI error %1</translation>
    </message>
    <message>
        <source>Klucz AI odrzucony, sprawdź go w Modele &gt; Zaawansowane</source>
        <translation>AI key refused, check it in Models &gt; Advanced</translation>
    </message>
    <message>
        <source>Za dużo zapytań do AI, spróbuj za chwilę</source>
        <translation>Too many AI requests, try again in a moment</translation>
    </message>
    <message>
        <source>Usługa AI zgłosiła błąd, spróbuj ponownie później</source>
        <translation>The AI service reported an error, try again later</translation>
    </message>
    <message>
        <source>Błąd sieci</source>
        <translation>Network error</translation>
    </message>
    <message>
        <source>Błąd sieci: %1</source>
        <translation>Network error: %1</translation>
    </message>
    <message>
        <source>Limit AI w tym miesiącu jest wyczerpany.</source>
        <translation>This month&apos;s AI limit is used up.</translation>
    </message>
    <message>
        <source>Limit AI wyczerpany</source>
        <translation>AI limit used up</translation>
    </message>
    <message>
        <source>Nieoczekiwana odpowiedź AI</source>
        <translation>Unexpected AI response</translation>
    </message>
    <message>
        <source>Nieoczekiwana odpowiedź AI.</source>
        <translation>Unexpected AI response.</translation>
    </message>
    <message>
        <source>Przekroczono limit %1 s</source>
        <translation>Exceeded the %1 s limit</translation>
    </message>
    <message>
        <source>Pęk kluczy nie odpowiedział na czas</source>
        <translation>The keyring did not answer in time</translation>
    </message>
    <message>
        <source>Pęk kluczy nie odpowiedział na czas.</source>
        <translation>The keyring did not answer in time.</translation>
    </message>
    <message>
        <source>Model zwrócił pustą odpowiedź.</source>
        <translation>The model returned an empty response.</translation>
    </message>
    <message>
        <source>Odpowiedź modelu ma podejrzaną długość.</source>
        <translation>The model&apos;s response has a suspicious length.</translation>
    </message>
    <message>
        <source>Odpowiedź modelu została ucięta.</source>
        <translation>The model&apos;s response was cut off.</translation>
    </message>
    <message>
        <source>Odrzucono: odpowiedź ucięta</source>
        <translation>Rejected: response cut off</translation>
    </message>
    <message>
        <source>Odrzucono: pusta odpowiedź</source>
        <translation>Rejected: empty response</translation>
    </message>
    <message>
        <source>Odrzucono: wynik podejrzanie długi</source>
        <translation>Rejected: result suspiciously long</translation>
    </message>
    <message>
        <source>Odrzucono: wynik podejrzanie krótki</source>
        <translation>Rejected: result suspiciously short</translation>
    </message>
    <message>
        <source>Brak dostępu do AI. Dodaj własny klucz w Modele &gt; Zaawansowane.</source>
        <translation>No access to AI. Add your own key in Models &gt; Advanced.</translation>
    </message>
    <message>
        <source>Brak klucza AI</source>
        <translation>No AI key</translation>
    </message>
    <message>
        <source>Tekst jest za krótki dla tego trybu (3 słowa lub mniej).</source>
        <translation>The text is too short for this mode (3 words or fewer).</translation>
    </message>
    <message>
        <source>Za krótkie (3 słowa lub mniej)</source>
        <translation>Too short (3 words or fewer)</translation>
    </message>
</context>
<context>
    <name>ErrorText</name>
    <message>
        <source>Nieznany błąd.</source>
        <translation>Unknown error.</translation>
    </message>
</context>
<context>
    <name>ExcludedAppPicker</name>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Szukaj aplikacji</source>
        <translation>Search apps</translation>
    </message>
    <message>
        <source>Wyklucz</source>
        <translation>Exclude</translation>
    </message>
    <message>
        <source>Wykluczone aplikacje</source>
        <translation>Excluded apps</translation>
    </message>
</context>
<context>
    <name>ExcludedAppsRow</name>
    <message>
        <source>Dodaj aplikację</source>
        <translation>Add app</translation>
    </message>
    <message>
        <source>Velmora nie czyta tu poprawek. Menedżery haseł, terminale i pola haseł są wykluczone zawsze.</source>
        <translation>Velmora does not read corrections here. Password managers, terminals and password fields are always excluded.</translation>
    </message>
    <message>
        <source>Wykluczone aplikacje</source>
        <translation>Excluded apps</translation>
    </message>
</context>
<context>
    <name>FillersPanel</name>
    <message>
        <source>Przywróć domyślne</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>Wypełniacze</source>
        <translation>Filler words</translation>
    </message>
    <message>
        <source>Dźwięki usuwane z transkrypcji (&quot;yyy&quot;, &quot;hmm&quot;). Prawdziwe słowa zostawiamy w spokoju.</source>
        <translation>Sounds removed from transcripts (&quot;um&quot;, &quot;hmm&quot;). Real words are left alone.</translation>
    </message>
    <message>
        <source>Lista jest pusta, wypełniacze nie są usuwane.</source>
        <translation>The list is empty, no fillers are removed.</translation>
    </message>
    <message>
        <source>Dodaj wypełniacz</source>
        <translation>Add a filler</translation>
    </message>
</context>
<context>
    <name>GlassGallery</name>
    <message>
        <source>Dzień</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>7 dni</source>
        <translation>7 days</translation>
    </message>
    <message>
        <source>30 dni</source>
        <translation>30 days</translation>
    </message>
    <message>
        <source>Dalej</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Wstecz</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Usuń</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Pobierz</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Błąd</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Nazwa</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Automatycznie kopiuj transkrypcję</source>
        <translation>Copy the transcript automatically</translation>
    </message>
    <message>
        <source>Gotowy</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Język transkrypcji</source>
        <translation>Transcription language</translation>
    </message>
    <message>
        <source>Klucz API do AI</source>
        <translation>AI API key</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Nagrany czas</source>
        <translation>Recorded time</translation>
    </message>
    <message>
        <source>Pauza</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Sesje</source>
        <translation>Sessions</translation>
    </message>
    <message>
        <source>Słowa</source>
        <translation>Words</translation>
    </message>
    <message>
        <source>Transkrypcja na żywo</source>
        <translation>Live transcription</translation>
    </message>
    <message>
        <source>Zakończ</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Zapisz transkrypcję po zakończeniu</source>
        <translation>Save the transcript when done</translation>
    </message>
    <message>
        <source>Mikrofon wbudowany</source>
        <translation>Built-in microphone</translation>
    </message>
    <message>
        <source>Zestaw słuchawkowy USB</source>
        <translation>USB headset</translation>
    </message>
    <message>
        <source>Otwórz</source>
        <translation>Open</translation>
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
    <name>GlassSecureField</name>
    <message>
        <source>Pokaż</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Ukryj</source>
        <translation>Hide</translation>
    </message>
</context>
<context>
    <name>HistoryAIStatus</name>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>AI pominięte: %1</source>
        <translation>AI skipped: %1</translation>
    </message>
    <message>
        <source>AI: %1</source>
        <translation>AI: %1</translation>
    </message>
    <message>
        <source>Bez AI</source>
        <translation>No AI</translation>
    </message>
    <message>
        <source>Ma wersję AI</source>
        <translation>Has an AI version</translation>
    </message>
    <message>
        <source>Tekst poprawiony przez AI</source>
        <translation>Text improved by AI</translation>
    </message>
    <message>
        <source>bez zmian</source>
        <translation>unchanged</translation>
    </message>
</context>
<context>
    <name>HistoryActions</name>
    <message>
        <source>AI nie zwróciło tekstu.</source>
        <translation>AI returned no text.</translation>
    </message>
    <message>
        <source>Nie udało się wyeksportować historii do pliku CSV.</source>
        <translation>The history could not be exported to a CSV file.</translation>
    </message>
    <message>
        <source>Plik nagrania już nie istnieje.</source>
        <translation>The recording file no longer exists.</translation>
    </message>
    <message>
        <source>Ten wpis nie ma tekstu do przetworzenia.</source>
        <translation>This entry has no text to process.</translation>
    </message>
    <message>
        <source>Ten wpis nie ma zapisanego nagrania.</source>
        <translation>This entry has no saved recording.</translation>
    </message>
</context>
<context>
    <name>HistoryList</name>
    <message>
        <source>Biblioteka nie została otwarta</source>
        <translation>The library could not be opened</translation>
    </message>
    <message>
        <source>Dyktowania z tej sesji pokażą się tutaj, ale nie zostaną zachowane po zamknięciu aplikacji.</source>
        <translation>Dictations of this session will show here, but they will not be kept after the app closes.</translation>
    </message>
    <message>
        <source>Brak wyników</source>
        <translation>No results</translation>
    </message>
    <message>
        <source>Dzisiaj</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Historia jest pusta</source>
        <translation>History is empty</translation>
    </message>
    <message>
        <source>Nic nie pasuje do „%1”.</source>
        <translation>Nothing matches “%1”.</translation>
    </message>
    <message>
        <source>Nie udało się wczytać historii.</source>
        <translation>Could not load the history.</translation>
    </message>
    <message>
        <source>Pokaż więcej</source>
        <translation>Show more</translation>
    </message>
    <message>
        <source>Przytrzymaj skrót i zacznij mówić. Każde dyktowanie trafi tutaj.</source>
        <translation>Hold the shortcut and start speaking. Every dictation lands here.</translation>
    </message>
    <message>
        <source>Wczoraj</source>
        <translation>Yesterday</translation>
    </message>
</context>
<context>
    <name>HistoryReprocessMenu</name>
    <message>
        <source>Przetwarzam...</source>
        <translation>Processing...</translation>
    </message>
</context>
<context>
    <name>HistoryRow</name>
    <message>
        <source>Pokaż w menedżerze plików</source>
        <translation>Show in file manager</translation>
    </message>
    <message>
        <source>Przetwórz oryginał wybranym trybem AI</source>
        <translation>Process the original with the chosen AI mode</translation>
    </message>
    <message>
        <source>Przetwórz przez AI</source>
        <translation>Process with AI</translation>
    </message>
    <message>
        <source>STT %1 ms</source>
        <translation>STT %1 ms</translation>
    </message>
    <message>
        <source>Transkrybuj ponownie</source>
        <translation>Transcribe again</translation>
    </message>
    <message>
        <source>Usuń</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Zaznaczono</source>
        <translation>Selected</translation>
    </message>
</context>
<context>
    <name>HistoryRowSummary</name>
    <message>
        <source>(pusty tekst)</source>
        <translation>(empty text)</translation>
    </message>
    <message>
        <source>Z pliku</source>
        <translation>From a file</translation>
    </message>
    <message>
        <source>Zaznaczono</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>Zaznacz</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Odznacz</source>
        <translation>Deselect</translation>
    </message>
    <message>
        <source>Kopiuj tekst</source>
        <translation>Copy text</translation>
    </message>
    <message>
        <source>Zwiń</source>
        <translation>Collapse</translation>
    </message>
    <message>
        <source>Rozwiń</source>
        <translation>Expand</translation>
    </message>
    <message>
        <source>Transkrybuję ponownie...</source>
        <translation>Transcribing again...</translation>
    </message>
    <message>
        <source>Transkrypcja nie powiodła się.</source>
        <translation>Transcription failed.</translation>
    </message>
</context>
<context>
    <name>HistoryVersionCards</name>
    <message>
        <source>Kopiuj oryginał</source>
        <translation>Copy original</translation>
    </message>
    <message>
        <source>Kopiuj wersję AI</source>
        <translation>Copy AI version</translation>
    </message>
    <message>
        <source>Oryginał</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Po AI</source>
        <translation>After AI</translation>
    </message>
    <message>
        <source>Po AI · %1</source>
        <translation>After AI · %1</translation>
    </message>
    <message>
        <source>Przetwarzam przez AI...</source>
        <translation>Processing with AI...</translation>
    </message>
</context>
<context>
    <name>HistoryView</name>
    <message>
        <source>Eksportuj CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>Szukaj w transkrypcjach</source>
        <translation>Search transcripts</translation>
    </message>
    <message>
        <source>Usuniętych wpisów i nagrań nie da się przywrócić. Statystyki na pulpicie pozostaną bez zmian.</source>
        <translation>Deleted entries and recordings cannot be restored. The statistics on the dashboard stay as they are.</translation>
    </message>
    <message>
        <source>Usunąć ten wpis?</source>
        <translation>Delete this entry?</translation>
    </message>
    <message>
        <source>Usunąć zaznaczone wpisy?</source>
        <translation>Delete the selected entries?</translation>
    </message>
    <message>
        <source>Usuń</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Usuń zaznaczone</source>
        <translation>Delete selected</translation>
    </message>
    <message>
        <source>Wpisu i nagrania nie da się przywrócić. Statystyki na pulpicie pozostaną bez zmian.</source>
        <translation>The entry and its recording cannot be restored. The statistics on the dashboard stay as they are.</translation>
    </message>
    <message>
        <source>Zaznaczono: %1</source>
        <translation>Selected: %1</translation>
    </message>
</context>
<context>
    <name>Hotkey</name>
    <message>
        <source>Lewy Alt</source>
        <translation>Left Alt</translation>
    </message>
    <message>
        <source>Lewy Ctrl</source>
        <translation>Left Ctrl</translation>
    </message>
    <message>
        <source>Lewy Shift</source>
        <translation>Left Shift</translation>
    </message>
    <message>
        <source>Lewy Super</source>
        <translation>Left Super</translation>
    </message>
    <message>
        <source>Nieprawidłowy klawisz modyfikatora.</source>
        <translation>Invalid modifier key.</translation>
    </message>
    <message>
        <source>Nieprawidłowy skrót.</source>
        <translation>Invalid shortcut.</translation>
    </message>
    <message>
        <source>Prawy Alt</source>
        <translation>Right Alt</translation>
    </message>
    <message>
        <source>Prawy Ctrl</source>
        <translation>Right Ctrl</translation>
    </message>
    <message>
        <source>Prawy Shift</source>
        <translation>Right Shift</translation>
    </message>
    <message>
        <source>Prawy Super</source>
        <translation>Right Super</translation>
    </message>
    <message>
        <source>Shift z klawiszem znakowym nie może być skrótem.</source>
        <translation>Shift with a character key cannot be a shortcut.</translation>
    </message>
    <message>
        <source>Skrót musi zawierać modyfikator (Ctrl, Alt, Shift lub Super).</source>
        <translation>The shortcut must include a modifier (Ctrl, Alt, Shift or Super).</translation>
    </message>
    <message>
        <source>Skrót musi zawierać modyfikator.</source>
        <translation>The shortcut must include a modifier.</translation>
    </message>
    <message>
        <source>Ten skrót jest zarezerwowany przez system.</source>
        <translation>This shortcut is reserved by the system.</translation>
    </message>
</context>
<context>
    <name>HotkeyController</name>
    <message>
        <source>Naciśnij Esc ponownie, aby anulować</source>
        <translation>Press Esc again to cancel</translation>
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
    <name>KeyCode</name>
    <message>
        <source>Klawisz </source>
        <translation>Key </translation>
    </message>
    <message>
        <source>Spacja</source>
        <translation>Space</translation>
    </message>
</context>
<context>
    <name>KeySection</name>
    <message>
        <source>Klucz zapisany w pęku kluczy.</source>
        <translation>Key saved in the keyring.</translation>
    </message>
    <message>
        <source>OK, klucz działa.</source>
        <translation>OK, the key works.</translation>
    </message>
    <message>
        <source>Klucz usunięty.</source>
        <translation>Key removed.</translation>
    </message>
</context>
<context>
    <name>KeyStore</name>
    <message>
        <source>Nie udało się zapisać klucza w pęku kluczy (kod %1).</source>
        <translation>The key could not be saved in the keyring (code %1).</translation>
    </message>
    <message>
        <source>Nie udało się zapisać klucza w pęku kluczy: %1 (kod %2).</source>
        <translation>The key could not be saved in the keyring: %1 (code %2).</translation>
    </message>
</context>
<context>
    <name>LanguagePicker</name>
    <message>
        <source>Język transkrypcji</source>
        <translation>Transcription language</translation>
    </message>
</context>
<context>
    <name>LaunchAtLogin</name>
    <message>
        <source>Nie można utworzyć folderu %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
</context>
<context>
    <name>LaunchAtLoginRow</name>
    <message>
        <source>Przenieś Velmora do /usr, /opt albo ~/.local, aby włączyć tę opcję.</source>
        <translation>Move Velmora to /usr, /opt or ~/.local to turn this on.</translation>
    </message>
    <message>
        <source>Uruchamiaj przy logowaniu</source>
        <translation>Open at login</translation>
    </message>
</context>
<context>
    <name>LearnedPanel</name>
    <message>
        <source>Literowanie</source>
        <translation>Spelling</translation>
    </message>
    <message>
        <source>Popraw</source>
        <translation>Fix</translation>
    </message>
    <message>
        <source>Poprawka</source>
        <translation>Correction</translation>
    </message>
    <message>
        <source>Reguła</source>
        <translation>Rule</translation>
    </message>
    <message>
        <source>Podpowiedź AI</source>
        <translation>AI hint</translation>
    </message>
    <message>
        <source>Nauczone</source>
        <translation>Learned</translation>
    </message>
    <message>
        <source>Słowa, których Velmora nauczył się z Twoich poprawek, z %1 i z literowania na głos. Reguła zamiany działa zawsze, podpowiedź pomaga tylko poprawianiu przez AI. Cofnięte słowo wróci tylko przez %2 albo „Odblokuj” niżej.</source>
        <translation>Words Velmora learned from your corrections, from %1 and from spelling aloud. A replacement rule always applies, a hint only helps AI polishing. An undone word comes back only through %2 or “Unblock” below.</translation>
    </message>
    <message>
        <source>Nauka jest wyłączona w Ustawieniach. Nauczone słowa nadal działają.</source>
        <translation>Learning is turned off in Settings. Learned words still work.</translation>
    </message>
    <message>
        <source>Nic jeszcze. Zaznacz źle rozpoznane słowo i naciśnij %1 albo przeliteruj je na głos, np. „Brzęk, pisane B R Z Ę K”.</source>
        <translation>Nothing yet. Select a misrecognised word and press %1, or spell it aloud, e.g. “Brzęk, spelled B R Z Ę K”.</translation>
    </message>
    <message>
        <source>Wyczyść naukę</source>
        <translation>Clear learning</translation>
    </message>
    <message>
        <source>Cofnij</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Wyczyścić wszystko, czego Velmora się nauczył?</source>
        <translation>Clear everything Velmora has learned?</translation>
    </message>
    <message>
        <source>Nauczone reguły i słowa znikną ze słownika. Twoje własne wpisy zostaną.</source>
        <translation>Learned rules and words leave the dictionary. Your own entries stay.</translation>
    </message>
</context>
<context>
    <name>LegacyParakeetRow</name>
    <message>
        <source>Poprzedni model lokalny</source>
        <translation>Previous local model</translation>
    </message>
    <message>
        <source>Velmora go już nie używa. Zajmuje ok. 460 MB.</source>
        <translation>Velmora no longer uses it. It takes about 460 MB.</translation>
    </message>
    <message>
        <source>Usunąć poprzedni model?</source>
        <translation>Delete the previous model?</translation>
    </message>
    <message>
        <source>Folder modelu jest współdzielony z poprzednią aplikacją do dyktowania. Po usunięciu ona również straci model i będzie musiała pobrać go ponownie.</source>
        <translation>The model folder is shared with the previous dictation app. Once it is deleted, that app loses the model too and will have to download it again.</translation>
    </message>
    <message>
        <source>Usuń</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>LibraryAnswerView</name>
    <message>
        <source>Szukam tylko w notatkach AI, indeks się buduje.</source>
        <translation>Searching only the AI notes while the index is being built.</translation>
    </message>
    <message>
        <source>AI zwróciło pustą odpowiedź.</source>
        <translation>The AI returned an empty answer.</translation>
    </message>
    <message>
        <source>Źródła</source>
        <translation>Sources</translation>
    </message>
    <message>
        <source>Otwórz spotkanie</source>
        <translation>Open meeting</translation>
    </message>
    <message>
        <source>Otwórz notatkę</source>
        <translation>Open note</translation>
    </message>
</context>
<context>
    <name>LibraryAskPanel</name>
    <message>
        <source>Zapytaj o wszystkie spotkania...</source>
        <translation>Ask about all meetings...</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Zapytaj wszystkie spotkania</source>
        <translation>Ask all meetings</translation>
    </message>
    <message>
        <source>Odpowiedź z Twoich spotkań, ze źródłami i odnośnikami do momentów rozmowy. Pytania znikają po zamknięciu Velmora.</source>
        <translation>Answers from your meetings, with sources and links to moments of the conversation. Questions are gone when Velmora quits.</translation>
    </message>
    <message>
        <source>Zapytaj</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>Co ustaliliśmy w tym tygodniu?</source>
        <translation>What did we agree on this week?</translation>
    </message>
    <message>
        <source>Jakie zadania są na mnie?</source>
        <translation>Which tasks are mine?</translation>
    </message>
    <message>
        <source>Co klienci mówili o cenie?</source>
        <translation>What did clients say about the price?</translation>
    </message>
    <message>
        <source>Zapytaj o cokolwiek ze spotkań i notatek na tym komputerze. Velmora znajdzie pasujące rozmowy i notatki i pokaże, skąd pochodzi odpowiedź.</source>
        <translation>Ask anything about the meetings and notes on this computer. Velmora finds the matching conversations and notes and shows where the answer comes from.</translation>
    </message>
    <message>
        <source>Szukam w spotkaniach...</source>
        <translation>Searching the meetings...</translation>
    </message>
</context>
<context>
    <name>LibraryAsker</name>
    <message>
        <source>Nie znalazłem tego w spotkaniach.</source>
        <translation>I did not find that in the meetings.</translation>
    </message>
</context>
<context>
    <name>LibraryCitationButton</name>
    <message>
        <source>Otwórz „%1” w tym miejscu</source>
        <translation>Open “%1” at this point</translation>
    </message>
    <message>
        <source>Otwórz „%1”, %2</source>
        <translation>Open “%1”, %2</translation>
    </message>
</context>
<context>
    <name>LinkOpening</name>
    <message>
        <source>Nie udało się otworzyć przeglądarki. Link: %1</source>
        <translation>Could not open a browser. The link: %1</translation>
    </message>
    <message>
        <source>Kopiuj link</source>
        <translation>Copy link</translation>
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
    <name>LoadFailureNotice</name>
    <message>
        <source>Nie można odczytać bazy danych Velmory, więc nie ma tu czego pokazać. Spróbuj ponownie albo otwórz folder danych i sprawdź, czy dysk jest dostępny.</source>
        <translation>Velmora&apos;s database can&apos;t be read, so there is nothing to show here. Try again, or open the data folder and check that its disk is available.</translation>
    </message>
    <message>
        <source>Spróbuj ponownie</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Otwórz folder danych</source>
        <translation>Open data folder</translation>
    </message>
</context>
<context>
    <name>LocalModelSection</name>
    <message>
        <source>Nie udało się usunąć modelu: %1</source>
        <translation>Could not delete the model: %1</translation>
    </message>
    <message>
        <source>Usuń</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Pobieram model... %1%</source>
        <translation>Downloading the model... %1%</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Pobieranie wstrzymane na %1%. Pobierz, aby dokończyć.</source>
        <translation>Download paused at %1%. Download to finish it.</translation>
    </message>
    <message>
        <source>Potrzebny, gdy chmura nie odpowie, i do podglądu na żywo podczas nagrywania.</source>
        <translation>Needed when the cloud does not answer, and for the live preview while recording.</translation>
    </message>
    <message>
        <source>Model nie jest pobrany (ok. 1,6 GB, działa bez internetu).</source>
        <translation>The model is not downloaded (about 1.6 GB, works offline).</translation>
    </message>
    <message>
        <source>Optymalizuję model dla tego komputera (jednorazowo, do kilku minut)</source>
        <translation>Optimizing the model for this computer (once, up to a few minutes)</translation>
    </message>
    <message>
        <source>Spróbuj ponownie</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Pobierz</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Gotowy</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Model lokalny</source>
        <translation>Local model</translation>
    </message>
    <message>
        <source>Usunąć model lokalny?</source>
        <translation>Delete the local model?</translation>
    </message>
    <message>
        <source>Dyktowanie bez internetu i transkrypt spotkań na żywo przestaną działać, dopóki nie pobierzesz modelu ponownie (ok. 1,6 GB).</source>
        <translation>Offline dictation and the live meeting transcript will stop working until you download the model again (about 1.6 GB).</translation>
    </message>
</context>
<context>
    <name>LocalModelStore</name>
    <message>
        <source>Pobrany model jest niekompletny. Spróbuj ponownie.</source>
        <translation>The downloaded model is incomplete. Try again.</translation>
    </message>
    <message>
        <source>Nie udało się usunąć folderu %1.</source>
        <translation>The folder %1 could not be removed.</translation>
    </message>
</context>
<context>
    <name>MCPServer</name>
    <message>
        <source>Nie mogę odczytać spotkań Velmora. Uruchom Velmora na tym komputerze (po aktualizacji raz wystarczy) i spróbuj ponownie.</source>
        <translation>I cannot read the Velmora meetings. Start Velmora on this computer (once after an update is enough) and try again.</translation>
    </message>
    <message>
        <source>Włącz dostęp w Velmora: Ustawienia &gt; Spotkania &gt; Dostęp dla asystentów AI (MCP).</source>
        <translation>Turn on access in Velmora: Settings &gt; Meetings &gt; Access for AI assistants (MCP).</translation>
    </message>
</context>
<context>
    <name>MCPSettingsRow</name>
    <message>
        <source>Dostęp dla asystentów AI (MCP)</source>
        <translation>Access for AI assistants (MCP)</translation>
    </message>
    <message>
        <source>Skopiowano</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>Skopiuj konfigurację</source>
        <translation>Copy configuration</translation>
    </message>
    <message>
        <source>Twój asystent AI (np. Claude Desktop, Cursor) może czytać i przeszukiwać spotkania na tym komputerze. Velmora niczego nie zmienia ani nie wysyła, ale asystent przekazuje przeczytany tekst do swojej usługi.</source>
        <translation>Your AI assistant (e.g. Claude Desktop, Cursor) can read and search the meetings on this computer. Velmora changes and sends nothing, but the assistant passes the text it reads on to its service.</translation>
    </message>
    <message>
        <source>Wklej ją w ustawieniach MCP asystenta (w Claude Desktop: Ustawienia &gt; Developer &gt; Edit Config) i uruchom go ponownie.</source>
        <translation>Paste it into the assistant&apos;s MCP settings (in Claude Desktop: Settings &gt; Developer &gt; Edit Config) and restart it.</translation>
    </message>
</context>
<context>
    <name>MCPTools</name>
    <message>
        <source>Nie ma notatki o tym id.</source>
        <translation>There is no note with this id.</translation>
    </message>
    <message>
        <source>Nie ma spotkania o tym id.</source>
        <translation>There is no meeting with this id.</translation>
    </message>
    <message>
        <source>Notatka</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Podaj id notatki z list_notes albo search_meetings.</source>
        <translation>Give a note id from list_notes or search_meetings.</translation>
    </message>
    <message>
        <source>Podaj id spotkania z list_meetings albo search_meetings.</source>
        <translation>Give a meeting id from list_meetings or search_meetings.</translation>
    </message>
    <message>
        <source>Podaj, czego szukać (query).</source>
        <translation>Say what to search for (query).</translation>
    </message>
    <message>
        <source>Zapytanie jest za długie: najwyżej %1 znaków. Podaj kilka słów.</source>
        <translation>The query is too long: at most %1 characters. Give a few words.</translation>
    </message>
    <message>
        <source>Zapytanie ma za dużo różnych słów: najwyżej %1. Podaj kilka słów.</source>
        <translation>The query has too many different words: at most %1. Give a few words.</translation>
    </message>
    <message>
        <source>nagranie %1</source>
        <translation>recording %1</translation>
    </message>
    <message>
        <source>nagrywa się teraz</source>
        <translation>recording now</translation>
    </message>
    <message>
        <source>Nieprawidłowa data w „since”. Podaj datę jak 2026-10-01 albo datę z godziną w ISO 8601.</source>
        <translation>Invalid date in “since”. Give a date like 2026-10-01 or a date and time in ISO 8601.</translation>
    </message>
</context>
<context>
    <name>MainBanners</name>
    <message>
        <source>Nie udało się otworzyć biblioteki Velmory. Ta sesja działa na bazie tymczasowej: nic, co teraz zapiszesz, nie zostanie zachowane po zamknięciu aplikacji.</source>
        <translation>The Velmora library could not be opened. This session runs on a temporary store: nothing you save now will be kept after the app closes.</translation>
    </message>
    <message>
        <source>Otwórz folder danych</source>
        <translation>Open data folder</translation>
    </message>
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
        <source>Nie udało się zapisać ustawień, więc ostatnia zmiana nie została zachowana. Sprawdź, czy na dysku jest wolne miejsce.</source>
        <translation>The settings could not be saved, so the last change was not kept. Check that there is free space on the disk.</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Pobieram model... %1%</source>
        <translation>Downloading the model... %1%</translation>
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
    <name>MainSidebar</name>
    <message>
        <source>Wersja %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Menu aplikacji</source>
        <translation>App menu</translation>
    </message>
</context>
<context>
    <name>MainWindowCommands</name>
    <message>
        <source>Velmora działa dalej, by klawisz dyktowania (%1) działał. Okno wróci, gdy uruchomisz Velmora ponownie; zakończysz ją skrótem Ctrl+Q lub z menu w oknie.</source>
        <translation>Velmora keeps running so the dictation key (%1) works. Start Velmora again to bring the window back; quit with Ctrl+Q or from the window&apos;s menu.</translation>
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
    <name>MeetingAINotesView</name>
    <message>
        <source>Spróbuj ponownie</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Wygeneruj ponownie</source>
        <translation>Write again</translation>
    </message>
    <message>
        <source>Napisz notatki</source>
        <translation>Write notes</translation>
    </message>
    <message>
        <source>Szablon</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>Szablon: %1</source>
        <translation>Template: %1</translation>
    </message>
    <message>
        <source>Rodzaj spotkania, pod który AI pisze notatki</source>
        <translation>The kind of meeting the AI writes the notes for</translation>
    </message>
    <message>
        <source>Piszę notatki...</source>
        <translation>Writing notes...</translation>
    </message>
    <message>
        <source>Kopiuj notatki AI jako Markdown</source>
        <translation>Copy the AI notes as Markdown</translation>
    </message>
    <message>
        <source>Kopiuj</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>To spotkanie nie ma jeszcze notatek AI. Wybierz szablon i napisz je.</source>
        <translation>This meeting has no AI notes yet. Choose a template and write them.</translation>
    </message>
</context>
<context>
    <name>MeetingAskView</name>
    <message>
        <source>Co ustaliliśmy?</source>
        <translation>What did we agree on?</translation>
    </message>
    <message>
        <source>Jakie są zadania i kto je robi?</source>
        <translation>What are the tasks and who does them?</translation>
    </message>
    <message>
        <source>O co pytał klient?</source>
        <translation>What did the client ask about?</translation>
    </message>
    <message>
        <source>Wyczyścić pytania?</source>
        <translation>Clear the questions?</translation>
    </message>
    <message>
        <source>Pytania i odpowiedzi o to spotkanie znikną.</source>
        <translation>The questions and answers about this meeting will be gone.</translation>
    </message>
    <message>
        <source>Wyczyść</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>AI zwróciło pustą odpowiedź.</source>
        <translation>The AI returned an empty answer.</translation>
    </message>
    <message>
        <source>Zapytaj działa po zakończeniu spotkania.</source>
        <translation>Ask works once the meeting has ended.</translation>
    </message>
    <message>
        <source>Zapytaj o cokolwiek z tego spotkania. Odpowiedź wskaże momenty rozmowy, z których pochodzi.</source>
        <translation>Ask anything about this meeting. The answer points to the moments of the conversation it comes from.</translation>
    </message>
    <message>
        <source>Szukam odpowiedzi...</source>
        <translation>Looking for the answer...</translation>
    </message>
    <message>
        <source>Usuń pytania i odpowiedzi o to spotkanie</source>
        <translation>Delete the questions and answers about this meeting</translation>
    </message>
    <message>
        <source>Zapytaj o to spotkanie...</source>
        <translation>Ask about this meeting...</translation>
    </message>
    <message>
        <source>Zapytaj</source>
        <translation>Ask</translation>
    </message>
</context>
<context>
    <name>MeetingAudioError</name>
    <message>
        <source>Nie udało się uruchomić mikrofonu: </source>
        <translation>The microphone could not start: </translation>
    </message>
    <message>
        <source>Nie udało się nagrać dźwięku systemu, bo serwer dźwięku odmówił dostępu. Zezwól Velmorze na nagrywanie dźwięku w ustawieniach systemu.</source>
        <translation>Could not record the system sound because the sound server refused access. Allow Velmora to record sound in the system settings.</translation>
    </message>
    <message>
        <source>Nie udało się nagrać dźwięku systemu, bo serwer dźwięku nie udostępnia tego, co grają inne aplikacje. Sprawdź w ustawieniach dźwięku, czy wyjście dźwięku jest włączone.</source>
        <translation>Could not record the system sound because the sound server does not share what other applications play. Check in the sound settings that a sound output is switched on.</translation>
    </message>
    <message>
        <source>Nieobsługiwany format dźwięku.</source>
        <translation>Unsupported audio format.</translation>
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
    <name>MeetingConsentCard</name>
    <message>
        <source>Dla wygody robię notatki z tej rozmowy w Velmora.
I&apos;m taking notes of this call with Velmora.</source>
        <translation>Dla wygody robię notatki z tej rozmowy w Velmora.
I&apos;m taking notes of this call with Velmora.</translation>
    </message>
    <message>
        <source>Dla wygody robię notatki z tej rozmowy w Velmora, nagranie zostaje na moim komputerze.
I&apos;m taking notes of this call with Velmora; the recording stays on my computer.</source>
        <translation>Dla wygody robię notatki z tej rozmowy w Velmora, nagranie zostaje na moim komputerze.
I&apos;m taking notes of this call with Velmora; the recording stays on my computer.</translation>
    </message>
    <message>
        <source>Nagrywasz spotkanie. Poinformuj uczestników.</source>
        <translation>You are recording a meeting. Let the participants know.</translation>
    </message>
    <message>
        <source>Nie pokazuj więcej</source>
        <translation>Don&apos;t show again</translation>
    </message>
    <message>
        <source>Skopiowano</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>Skopiuj informację</source>
        <translation>Copy the notice</translation>
    </message>
    <message>
        <source>Zamknij</source>
        <translation>Close</translation>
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
    <name>MeetingDetailView</name>
    <message>
        <source>Notatki</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Transkrypt</source>
        <translation>Transcript</translation>
    </message>
    <message>
        <source>Notatki AI</source>
        <translation>AI notes</translation>
    </message>
    <message>
        <source>Zapytaj</source>
        <translation>Ask</translation>
    </message>
    <message>
        <source>Przerwane</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <source>Nagrywanie przerwało się w trakcie. Wypowiedzi zapisane do tej chwili zostały.</source>
        <translation>The recording stopped midway. What was said up to that moment was kept.</translation>
    </message>
    <message>
        <source>Kopiuj jako Markdown</source>
        <translation>Copy as Markdown</translation>
    </message>
    <message>
        <source>Zapisz jako Markdown...</source>
        <translation>Save as Markdown...</translation>
    </message>
    <message>
        <source>Zapisz jako JSON...</source>
        <translation>Save as JSON...</translation>
    </message>
    <message>
        <source>Usuń tylko nagranie</source>
        <translation>Delete the recording only</translation>
    </message>
    <message>
        <source>Usuń spotkanie</source>
        <translation>Delete meeting</translation>
    </message>
    <message>
        <source>Eksportuj</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Skopiowano do schowka.</source>
        <translation>Copied to the clipboard.</translation>
    </message>
    <message>
        <source>Transkrypt z chmury</source>
        <translation>Transcript from the cloud</translation>
    </message>
    <message>
        <source>Transkrypt z komputera</source>
        <translation>Transcript from this computer</translation>
    </message>
    <message>
        <source>poprawiony przez AI</source>
        <translation>corrected by AI</translation>
    </message>
    <message>
        <source>Transkrybuję w chmurze...</source>
        <translation>Transcribing in the cloud...</translation>
    </message>
    <message>
        <source>AI poprawia transkrypt...</source>
        <translation>The AI is correcting the transcript...</translation>
    </message>
    <message>
        <source>Przywracam transkrypt...</source>
        <translation>Restoring the transcript...</translation>
    </message>
    <message>
        <source>Popraw przez AI</source>
        <translation>Correct with AI</translation>
    </message>
    <message>
        <source>Transkrybuj ponownie w chmurze</source>
        <translation>Transcribe again in the cloud</translation>
    </message>
    <message>
        <source>Przywróć transkrypt sprzed poprawek AI</source>
        <translation>Restore the transcript from before the AI corrections</translation>
    </message>
    <message>
        <source>Popraw</source>
        <translation>Fix</translation>
    </message>
    <message>
        <source>Transkrypt na żywo</source>
        <translation>Live transcript</translation>
    </message>
    <message>
        <source>Nie udało się zapisać tytułu.</source>
        <translation>The title could not be saved.</translation>
    </message>
    <message>
        <source>Nie udało się zapisać imienia.</source>
        <translation>The name could not be saved.</translation>
    </message>
    <message>
        <source>Nie udało się wyczyścić pytań.</source>
        <translation>The questions could not be cleared.</translation>
    </message>
    <message>
        <source>Nie udało się zapisać pliku: %1</source>
        <translation>The file could not be saved: %1</translation>
    </message>
    <message>
        <source>Zapisano %1.</source>
        <translation>Saved %1.</translation>
    </message>
    <message>
        <source>Zamknij odtwarzacz</source>
        <translation>Close the player</translation>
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
    <name>MeetingExport</name>
    <message>
        <source>Spotkanie</source>
        <translation>Meeting</translation>
    </message>
    <message>
        <source>Uczestnicy: </source>
        <translation>Participants: </translation>
    </message>
</context>
<context>
    <name>MeetingLabel</name>
    <message>
        <source>Ja</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>Mówca %1</source>
        <translation>Speaker %1</translation>
    </message>
    <message>
        <source>Rozmówcy</source>
        <translation>Others</translation>
    </message>
</context>
<context>
    <name>MeetingListView</name>
    <message>
        <source>Spotkania</source>
        <translation>Meetings</translation>
    </message>
    <message>
        <source>Nagrywam</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Przerwane</source>
        <translation>Interrupted</translation>
    </message>
    <message>
        <source>Przetwarzam</source>
        <translation>Processing</translation>
    </message>
</context>
<context>
    <name>MeetingLiveBar</name>
    <message>
        <source>Bez słuchawek rozmówcy nagrają się też przez mikrofon. Słuchawki dają czystszy transkrypt.</source>
        <translation>Without headphones the other participants are also recorded through the microphone. Headphones give a cleaner transcript.</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>Kończę spotkanie</source>
        <translation>Finishing the meeting</translation>
    </message>
    <message>
        <source>Model mowy nie działa, więc transkrypt nie powstaje. Dźwięk dalej się nagrywa. Sprawdź model w zakładce Modele.</source>
        <translation>The speech model isn&apos;t working, so no transcript is being made. Audio is still being recorded. Check the model on the Models tab.</translation>
    </message>
    <message>
        <source>Na razie nie słyszę rozmówców. Jeśli ktoś już mówi, Velmora potrzebuje dostępu do dźwięku systemu.</source>
        <translation>I can&apos;t hear the other participants yet. If someone is already speaking, Velmora needs access to system audio.</translation>
    </message>
    <message>
        <source>Nagrywam spotkanie</source>
        <translation>Recording the meeting</translation>
    </message>
    <message>
        <source>Nagrywam tylko Twój mikrofon: %1</source>
        <translation>Recording only your microphone: %1</translation>
    </message>
    <message>
        <source>Nagrywam tylko rozmówców. %1</source>
        <translation>Recording only the other participants. %1</translation>
    </message>
    <message>
        <source>Nie udało się wczytać wykrywania mowy, więc transkrypt nie powstaje. Za pierwszym razem potrzebny jest internet. Dźwięk dalej się nagrywa, próbuję ponownie.</source>
        <translation>Speech detection couldn&apos;t be loaded, so no transcript is being made. The first time it needs the internet. Audio is still being recorded; trying again.</translation>
    </message>
    <message>
        <source>Od ponad minuty nie słyszę rozmówców. Jeśli ktoś mówi, nagranie może ich pomijać.</source>
        <translation>I haven&apos;t heard the other participants for over a minute. If someone is speaking, the recording may be missing them.</translation>
    </message>
    <message>
        <source>Otwórz Modele</source>
        <translation>Open Models</translation>
    </message>
    <message>
        <source>Otwórz Ustawienia systemowe</source>
        <translation>Open System Settings</translation>
    </message>
    <message>
        <source>Rozmówcy</source>
        <translation>Others</translation>
    </message>
    <message>
        <source>Zakończ</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Zapisuję ostatnie wypowiedzi.</source>
        <translation>Saving the last utterances.</translation>
    </message>
</context>
<context>
    <name>MeetingNotesEditor</name>
    <message>
        <source>Pisz notatki. Velmora połączy je z rozmową.</source>
        <translation>Write notes. Velmora links them to the conversation.</translation>
    </message>
    <message>
        <source>Notatki</source>
        <translation>Notes</translation>
    </message>
</context>
<context>
    <name>MeetingNotesSections</name>
    <message>
        <source>Oznacz jako do zrobienia</source>
        <translation>Mark as to do</translation>
    </message>
    <message>
        <source>Oznacz jako zrobione</source>
        <translation>Mark as done</translation>
    </message>
</context>
<context>
    <name>MeetingParticipantsLabel</name>
    <message>
        <source>1 osoba</source>
        <translation>1 person</translation>
    </message>
    <message>
        <source>%1 osoby</source>
        <translation>%1 people</translation>
    </message>
    <message>
        <source>%1 osób</source>
        <translation>%1 people</translation>
    </message>
    <message>
        <source>Uczestnicy: %1</source>
        <translation>Participants: %1</translation>
    </message>
</context>
<context>
    <name>MeetingRecordButton</name>
    <message>
        <source>Nagraj spotkanie</source>
        <translation>Record meeting</translation>
    </message>
    <message>
        <source>Zakończ spotkanie</source>
        <translation>End meeting</translation>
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
    <name>MeetingSearchHitLineButton</name>
    <message>
        <source>Pokaż notatki</source>
        <translation>Show notes</translation>
    </message>
    <message>
        <source>Pokaż w transkrypcie</source>
        <translation>Show in transcript</translation>
    </message>
</context>
<context>
    <name>MeetingSearchResults</name>
    <message>
        <source>%1 spotkania</source>
        <translation>%1 meetings</translation>
    </message>
    <message>
        <source>%1 spotkań</source>
        <translation>%1 meetings</translation>
    </message>
    <message>
        <source>1 spotkanie</source>
        <translation>1 meeting</translation>
    </message>
    <message>
        <source>Notatki</source>
        <translation>Notes</translation>
    </message>
</context>
<context>
    <name>MeetingSpeakerChip</name>
    <message>
        <source>Zmień nazwę mówcy</source>
        <translation>Rename the speaker</translation>
    </message>
</context>
<context>
    <name>MeetingSpeakerNameForm</name>
    <message>
        <source>Imię</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Kto to mówi?</source>
        <translation>Who is speaking?</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Zapisz</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>MeetingStampButton</name>
    <message>
        <source>Odtwórz od tej chwili</source>
        <translation>Play from this moment</translation>
    </message>
    <message>
        <source>Odtwórz od %1</source>
        <translation>Play from %1</translation>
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
        <translation>This month&apos;s AI limit is used up.</translation>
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
    <name>MeetingTitleEditor</name>
    <message>
        <source>Zmień tytuł spotkania</source>
        <translation>Change the meeting title</translation>
    </message>
    <message>
        <source>Tytuł spotkania</source>
        <translation>Meeting title</translation>
    </message>
</context>
<context>
    <name>MeetingTranscriptView</name>
    <message>
        <source>Słucham. Transkrypt pojawi się po pierwszej wypowiedzi.</source>
        <translation>Listening. The transcript appears after the first utterance.</translation>
    </message>
    <message>
        <source>To spotkanie nie ma transkryptu.</source>
        <translation>This meeting has no transcript.</translation>
    </message>
    <message>
        <source>przerwa w nagraniu</source>
        <translation>gap in the recording</translation>
    </message>
</context>
<context>
    <name>MeetingsEmptyState</name>
    <message>
        <source>Biblioteka nie została otwarta</source>
        <translation>The library could not be opened</translation>
    </message>
    <message>
        <source>Spotkania z tej sesji pokażą się tutaj, ale nie zostaną zachowane po zamknięciu aplikacji.</source>
        <translation>Meetings of this session will show here, but they will not be kept after the app closes.</translation>
    </message>
    <message>
        <source>Nagraj pierwsze, a Velmora zapisze, kto co powiedział.</source>
        <translation>Record your first one and Velmora will note who said what.</translation>
    </message>
    <message>
        <source>Otwórz Modele</source>
        <translation>Open Models</translation>
    </message>
    <message>
        <source>Tu pojawią się Twoje spotkania.</source>
        <translation>Your meetings will appear here.</translation>
    </message>
</context>
<context>
    <name>MeetingsPageModel</name>
    <message>
        <source>Nie udało się rozpocząć nagrywania. %1</source>
        <translation>Couldn&apos;t start recording. %1</translation>
    </message>
</context>
<context>
    <name>MeetingsSettingsPanel</name>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>30 dni</source>
        <translation>30 days</translation>
    </message>
    <message>
        <source>7 dni</source>
        <translation>7 days</translation>
    </message>
    <message>
        <source>Brak dostępu do kalendarza. Zezwól w Ustawieniach systemowych.</source>
        <translation>No calendar access. Allow it in System Settings.</translation>
    </message>
    <message>
        <source>Dokładniejszy transkrypt z chmury</source>
        <translation>More accurate transcript from the cloud</translation>
    </message>
    <message>
        <source>Dotyczy tylko plików audio; transkrypcje i notatki zostają.</source>
        <translation>Applies to audio files only; transcripts and notes stay.</translation>
    </message>
    <message>
        <source>Gdy aplikacja do rozmów zacznie używać mikrofonu, Velmora zapyta, czy nagrać spotkanie.</source>
        <translation>When a calling app starts using the microphone, Velmora asks whether to record the meeting.</translation>
    </message>
    <message>
        <source>Kalendarz</source>
        <translation>Calendar</translation>
    </message>
    <message>
        <source>Konta online</source>
        <translation>Online Accounts</translation>
    </message>
    <message>
        <source>Na początku nagrania pokazuje gotowe zdanie do skopiowania na czat.</source>
        <translation>At the start of a recording, shows a ready sentence to copy into the chat.</translation>
    </message>
    <message>
        <source>Nazywa spotkanie po wydarzeniu, zapisuje uczestników i przypomina o nagraniu.</source>
        <translation>Names the meeting after the event, saves the participants and reminds you to record.</translation>
    </message>
    <message>
        <source>Nie zachowuj</source>
        <translation>Don&apos;t keep</translation>
    </message>
    <message>
        <source>Otwórz Ustawienia systemowe</source>
        <translation>Open System Settings</translation>
    </message>
    <message>
        <source>Po spotkaniu AI poprawia źle rozpoznane słowa, nazwy i interpunkcję. Niczego nie skraca, a oryginał da się przywrócić.</source>
        <translation>After the meeting AI fixes misrecognised words, names and punctuation. It shortens nothing, and the original can be restored.</translation>
    </message>
    <message>
        <source>Po spotkaniu wysyła nagranie do chmury i zastępuje nim transkrypt z komputera.</source>
        <translation>After the meeting, sends the recording to the cloud and replaces the transcript made on the computer.</translation>
    </message>
    <message>
        <source>Pokazuje „Nagraj” przed wydarzeniem z linkiem do rozmowy.</source>
        <translation>Shows “Record” before an event with a call link.</translation>
    </message>
    <message>
        <source>Poprawiaj transkrypt przez AI</source>
        <translation>Correct the transcript with AI</translation>
    </message>
    <message>
        <source>Przypominaj o poinformowaniu uczestników</source>
        <translation>Remind me to tell the participants</translation>
    </message>
    <message>
        <source>Przypominaj przed spotkaniem</source>
        <translation>Remind before the meeting</translation>
    </message>
    <message>
        <source>Próbuje usunąć z Twojego mikrofonu to, co słychać z głośników. Zmiana działa od następnego spotkania; z niektórymi słuchawkami Bluetooth się nie włącza.</source>
        <translation>Tries to remove from your microphone what comes out of the speakers. Takes effect from the next meeting; doesn&apos;t turn on with some Bluetooth headsets.</translation>
    </message>
    <message>
        <source>Redukcja echa (eksperymentalna)</source>
        <translation>Echo reduction (experimental)</translation>
    </message>
    <message>
        <source>Skrót %1</source>
        <translation>Shortcut %1</translation>
    </message>
    <message>
        <source>Spotkania</source>
        <translation>Meetings</translation>
    </message>
    <message>
        <source>Velmora ma tylko dostęp do zapisu. Włącz pełny dostęp.</source>
        <translation>Velmora only has write access. Turn on full access.</translation>
    </message>
    <message>
        <source>Velmora widzi kalendarze z Evolution i Kalendarza GNOME. Google lub Outlooka dodasz w Kontach online.</source>
        <translation>Velmora sees the calendars of Evolution and GNOME Calendar. Add Google or Outlook in Online Accounts.</translation>
    </message>
    <message>
        <source>W chwili startu</source>
        <translation>At start</translation>
    </message>
    <message>
        <source>Wykrywaj spotkania</source>
        <translation>Detect meetings</translation>
    </message>
    <message>
        <source>Zachowuj nagrania spotkań</source>
        <translation>Keep meeting recordings</translation>
    </message>
    <message>
        <source>Zaczyna i kończy nagrywanie spotkania z każdej aplikacji.</source>
        <translation>Starts and ends a meeting recording from any app.</translation>
    </message>
    <message>
        <source>Zawsze</source>
        <translation>Always</translation>
    </message>
</context>
<context>
    <name>MeetingsView</name>
    <message>
        <source>Brak spotkań</source>
        <translation>No meetings</translation>
    </message>
    <message>
        <source>Brak wyników</source>
        <translation>No results</translation>
    </message>
    <message>
        <source>Nic nie pasuje do „%1”.</source>
        <translation>Nothing matches “%1”.</translation>
    </message>
    <message>
        <source>Otwórz Modele</source>
        <translation>Open Models</translation>
    </message>
    <message>
        <source>Pliki audio znikną z tego komputera. Transkrypt i notatki zostaną, ale spotkania nie da się już odsłuchać.</source>
        <translation>The audio files will be removed from this computer. The transcript and notes stay, but the meeting can no longer be played.</translation>
    </message>
    <message>
        <source>Pokaż listę spotkań</source>
        <translation>Show meeting list</translation>
    </message>
    <message>
        <source>Szukaj w spotkaniach</source>
        <translation>Search meetings</translation>
    </message>
    <message>
        <source>Transkrypt, notatki i nagranie znikną z tego komputera.</source>
        <translation>The transcript, notes and recording will be removed from this computer.</translation>
    </message>
    <message>
        <source>Ukryj listę spotkań</source>
        <translation>Hide meeting list</translation>
    </message>
    <message>
        <source>Usunąć nagranie?</source>
        <translation>Delete the recording?</translation>
    </message>
    <message>
        <source>Usunąć spotkanie?</source>
        <translation>Delete the meeting?</translation>
    </message>
    <message>
        <source>Usuń</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Usuń nagranie</source>
        <translation>Delete recording</translation>
    </message>
    <message>
        <source>Wybierz spotkanie z listy.</source>
        <translation>Choose a meeting from the list.</translation>
    </message>
    <message>
        <source>Zadaj pytanie o wszystkie spotkania</source>
        <translation>Ask a question about all meetings</translation>
    </message>
    <message>
        <source>Zapytaj wszystkie</source>
        <translation>Ask all</translation>
    </message>
    <message>
        <source>Żadne spotkanie nie pasuje do „%1”, ale pasują notatki powyżej.</source>
        <translation>No meeting matches “%1”, but the notes above do.</translation>
    </message>
    <message>
        <source>Nie udało się wczytać spotkań.</source>
        <translation>Could not load the meetings.</translation>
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
    <message>
        <source>Biblioteka nie została otwarta, a w tej sesji nie ma jeszcze dyktowań.</source>
        <translation>The library could not be opened, and this session has no dictations yet.</translation>
    </message>
</context>
<context>
    <name>MicrophoneRow</name>
    <message>
        <source>Domyślny systemowy</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Teraz nagrywa: %1</source>
        <translation>Recording now: %1</translation>
    </message>
    <message>
        <source>Zapisany mikrofon (niepodłączony)</source>
        <translation>Saved microphone (not connected)</translation>
    </message>
</context>
<context>
    <name>ModelPicker</name>
    <message>
        <source>Model konta Velmora, bez własnego klucza</source>
        <translation>The Velmora account&apos;s model, no key of your own</translation>
    </message>
    <message>
        <source>w planie</source>
        <translation>in your plan</translation>
    </message>
    <message>
        <source>Lista modeli nie jest jeszcze pobrana.</source>
        <translation>The model list has not been downloaded yet.</translation>
    </message>
    <message>
        <source>Brak modeli pasujących do zapytania.</source>
        <translation>No models match the search.</translation>
    </message>
    <message>
        <source>Szukaj modelu (np. gemini, haiku)</source>
        <translation>Search models (e.g. gemini, haiku)</translation>
    </message>
    <message>
        <source>Inny model wybierzesz, gdy zapiszesz własny klucz API do AI.</source>
        <translation>You can choose another model once you save your own AI API key.</translation>
    </message>
    <message>
        <source>Modele AI</source>
        <translation>AI models</translation>
    </message>
    <message>
        <source>Model niedostępny</source>
        <translation>Model unavailable</translation>
    </message>
    <message>
        <source>Odśwież listę modeli</source>
        <translation>Refresh the model list</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Lista modeli nie jest jeszcze pobrana. Kliknij tutaj, żeby ją pobrać z usługi AI.</source>
        <translation>The model list has not been fetched yet. Click here to fetch it from the AI service.</translation>
    </message>
</context>
<context>
    <name>ModelRow</name>
    <message>
        <source>Polecany</source>
        <translation>Recommended</translation>
    </message>
</context>
<context>
    <name>ModelStep</name>
    <message>
        <source>Wykrywaj automatycznie</source>
        <translation>Detect automatically</translation>
    </message>
    <message>
        <source>Pobieram model... %1%</source>
        <translation>Downloading the model... %1%</translation>
    </message>
    <message>
        <source>Optymalizuję model dla Twojego komputera (jednorazowo, do kilku minut)</source>
        <translation>Optimising the model for your computer (once, up to a few minutes)</translation>
    </message>
    <message>
        <source>Model nie jest jeszcze pobrany. Pobranie zajmuje chwilę, potem działa bez internetu.</source>
        <translation>The model is not downloaded yet. The download takes a moment; afterwards it works offline.</translation>
    </message>
    <message>
        <source>Wykrywanie mowy do spotkań: pobieram...</source>
        <translation>Speech detection for meetings: downloading...</translation>
    </message>
    <message>
        <source>Wykrywanie mowy do spotkań: gotowe</source>
        <translation>Speech detection for meetings: ready</translation>
    </message>
    <message>
        <source>Wykrywanie mowy do spotkań: nie pobrano (%1)</source>
        <translation>Speech detection for meetings: not downloaded (%1)</translation>
    </message>
    <message>
        <source>Pobierz model</source>
        <translation>Download model</translation>
    </message>
    <message>
        <source>Spróbuj ponownie</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Model rozpoznawania mowy</source>
        <translation>Speech recognition model</translation>
    </message>
    <message>
        <source>Model lokalny działa w całości na Twoim komputerze: bez internetu, bez wysyłania nagrań.</source>
        <translation>The local model runs entirely on your computer: no internet, no recordings sent anywhere.</translation>
    </message>
    <message>
        <source>Lokalnie</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>ok. 1,6 GB</source>
        <translation>about 1.6 GB</translation>
    </message>
    <message>
        <source>Model gotowy do pracy</source>
        <translation>Model ready</translation>
    </message>
    <message>
        <source>Język transkrypcji</source>
        <translation>Transcription language</translation>
    </message>
    <message>
        <source>Użyj chmury</source>
        <translation>Use the cloud</translation>
    </message>
    <message>
        <source>Transkrypcja w chmurze wysyła nagranie na serwer. Gdy chmura zawiedzie, Velmora wraca do modelu lokalnego.</source>
        <translation>Cloud transcription sends the recording to a server. When the cloud fails, Velmora falls back to the local model.</translation>
    </message>
    <message>
        <source>Klucz jest zapisany w pęku kluczy.</source>
        <translation>The key is saved in the keyring.</translation>
    </message>
    <message>
        <source>Transkrybuj w chmurze zamiast lokalnie</source>
        <translation>Transcribe in the cloud instead of locally</translation>
    </message>
    <message>
        <source>Rozwinięte</source>
        <translation>Expanded</translation>
    </message>
    <message>
        <source>Zwinięte</source>
        <translation>Collapsed</translation>
    </message>
    <message>
        <source>Chmura potrzebuje konta Velmora albo własnego klucza ElevenLabs (klucz zrobisz na elevenlabs.io, w ustawieniach konta, w części API Keys). Wklej go tutaj; konto połączysz później w Ustawieniach, w części Konto.</source>
        <translation>The cloud needs a Velmora account or your own ElevenLabs key (you make one on elevenlabs.io, in the account settings, under API Keys). Paste it here; you can connect the account later under Settings, Account.</translation>
    </message>
    <message>
        <source>Klucz API ElevenLabs</source>
        <translation>ElevenLabs API key</translation>
    </message>
    <message>
        <source>Zapisz klucz</source>
        <translation>Save key</translation>
    </message>
</context>
<context>
    <name>ModelsView</name>
    <message>
        <source>Dodaj klucz</source>
        <translation>Add key</translation>
    </message>
    <message>
        <source>Zmień</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Silnik, który zamienia mowę na tekst, i opcjonalne poprawianie przez AI.</source>
        <translation>The engine that turns speech into text, and optional AI correction.</translation>
    </message>
    <message>
        <source>Silnik mowy</source>
        <translation>Speech engine</translation>
    </message>
    <message>
        <source>Lokalnie</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>Chmura</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>Silnik</source>
        <translation>Engine</translation>
    </message>
    <message>
        <source>Poprawianie przez AI</source>
        <translation>AI correction</translation>
    </message>
    <message>
        <source>Poprawiaj transkrypcję przez AI</source>
        <translation>Correct transcripts with AI</translation>
    </message>
    <message>
        <source>Transkrypcja w chmurze</source>
        <translation>Cloud transcription</translation>
    </message>
    <message>
        <source>Własne klucze są opcjonalne. Z kluczem nagrania i tekst idą z Twojego komputera prosto do dostawcy, a klucz zostaje w pęku kluczy.</source>
        <translation>Your own keys are optional. With a key, recordings and text go from your computer straight to the provider, and the key stays in the keyring.</translation>
    </message>
    <message>
        <source>Chmura Velmora</source>
        <translation>Velmora Cloud</translation>
    </message>
    <message>
        <source>Teraz dyktujesz lokalnie. Chmurę włączysz w zakładce Podstawowe, w Silniku mowy.</source>
        <translation>You are dictating locally now. Turn the cloud on under Basic, in Speech engine.</translation>
    </message>
    <message>
        <source>Klucz i model AI</source>
        <translation>AI key and model</translation>
    </message>
</context>
<context>
    <name>NoteActions</name>
    <message>
        <source>Nie znaleziono wpisu w historii.</source>
        <translation>The history entry was not found.</translation>
    </message>
    <message>
        <source>Ta notatka nie ma tekstu do przetworzenia.</source>
        <translation>This note has no text to process.</translation>
    </message>
    <message>
        <source>AI nie zwróciło tekstu.</source>
        <translation>AI returned no text.</translation>
    </message>
    <message>
        <source>Notatka zmieniła się w trakcie, więc AI jej nie nadpisało. Spróbuj jeszcze raz.</source>
        <translation>The note changed in the meantime, so AI did not overwrite it. Try again.</translation>
    </message>
</context>
<context>
    <name>NoteDetailView</name>
    <message>
        <source>Tytuł</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Spróbuj ponownie</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Pisz albo dyktuj. Gdy masz włączone AI, nada notatce krótki tytuł.</source>
        <translation>Type or dictate. With AI on, it gives the note a short title.</translation>
    </message>
    <message>
        <source>Treść notatki</source>
        <translation>Note text</translation>
    </message>
    <message>
        <source>Dyktuj</source>
        <translation>Dictate</translation>
    </message>
    <message>
        <source>Zakończ dyktowanie</source>
        <translation>Stop dictating</translation>
    </message>
    <message>
        <source>Podyktuj dalszy ciąg tej notatki</source>
        <translation>Dictate more of this note</translation>
    </message>
    <message>
        <source>Uporządkuj przez AI</source>
        <translation>Tidy up with AI</translation>
    </message>
    <message>
        <source>Przepisz notatkę wybranym trybem AI</source>
        <translation>Rewrite the note with the chosen AI mode</translation>
    </message>
    <message>
        <source>Przywróć oryginał</source>
        <translation>Restore the original</translation>
    </message>
    <message>
        <source>Wróć do tekstu sprzed AI</source>
        <translation>Go back to the text from before AI</translation>
    </message>
    <message>
        <source>Usuń notatkę</source>
        <translation>Delete the note</translation>
    </message>
    <message>
        <source>Nie udało się przepisać nagrania. %1</source>
        <translation>The recording could not be transcribed. %1</translation>
    </message>
</context>
<context>
    <name>NoteListView</name>
    <message>
        <source>Bez tekstu</source>
        <translation>No text</translation>
    </message>
    <message>
        <source>Notatki</source>
        <translation>Notes</translation>
    </message>
</context>
<context>
    <name>NoteMatchesStrip</name>
    <message>
        <source>Także w notatkach:</source>
        <translation>Also in notes:</translation>
    </message>
    <message>
        <source>Także w notatkach</source>
        <translation>Also in notes</translation>
    </message>
    <message>
        <source>Otwórz notatkę</source>
        <translation>Open the note</translation>
    </message>
</context>
<context>
    <name>NoteTakeError</name>
    <message>
        <source>Nie udało się przenieść nagrania do notatki: %1</source>
        <translation>The recording could not be moved into the note: %1</translation>
    </message>
    <message>
        <source>Nie udało się usunąć starego nagrania notatki: %1</source>
        <translation>The note&apos;s old recording could not be removed: %1</translation>
    </message>
    <message>
        <source>Nie udało się utworzyć folderu notatek: %1</source>
        <translation>The notes folder could not be created: %1</translation>
    </message>
</context>
<context>
    <name>NoteTitles</name>
    <message>
        <source>Notatka bez tytułu</source>
        <translation>Untitled note</translation>
    </message>
</context>
<context>
    <name>NotesView</name>
    <message>
        <source>Biblioteka nie została otwarta</source>
        <translation>The library could not be opened</translation>
    </message>
    <message>
        <source>Notatki z tej sesji pokażą się tutaj, ale nie zostaną zachowane po zamknięciu aplikacji.</source>
        <translation>Notes of this session will show here, but they will not be kept after the app closes.</translation>
    </message>
    <message>
        <source>Tu pojawią się Twoje notatki.</source>
        <translation>Your notes will appear here.</translation>
    </message>
    <message>
        <source>Napisz notatkę albo naciśnij %1 w dowolnej aplikacji i powiedz, co chcesz zapamiętać.</source>
        <translation>Write a note or press %1 in any application and say what you want to remember.</translation>
    </message>
    <message>
        <source>Nowa notatka</source>
        <translation>New note</translation>
    </message>
    <message>
        <source>Importuj nagranie</source>
        <translation>Import a recording</translation>
    </message>
    <message>
        <source>Nagranie albo głosówka z komunikatora stanie się notatką z transkryptem</source>
        <translation>A recording or a voice message from a messenger becomes a note with its transcript</translation>
    </message>
    <message>
        <source>Szukaj w notatkach</source>
        <translation>Search notes</translation>
    </message>
    <message>
        <source>Ukryj</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Wybierz notatkę z listy.</source>
        <translation>Choose a note from the list.</translation>
    </message>
    <message>
        <source>Brak wyników</source>
        <translation>No results</translation>
    </message>
    <message>
        <source>Nic nie pasuje do „%1”.</source>
        <translation>Nothing matches “%1”.</translation>
    </message>
    <message>
        <source>Notatka i jej nagranie znikną z tego komputera.</source>
        <translation>The note and its recording will be removed from this computer.</translation>
    </message>
    <message>
        <source>Notatka zniknie z tego komputera.</source>
        <translation>The note will be removed from this computer.</translation>
    </message>
    <message>
        <source>Usunąć notatkę?</source>
        <translation>Delete the note?</translation>
    </message>
    <message>
        <source>Usuń</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Przepisuję nagrania: %1</source>
        <translation>Transcribing recordings: %1</translation>
    </message>
    <message>
        <source>Nie udało się przepisać: %1. Jeśli nagranie się otworzyło, jest na liście z przyciskiem „Spróbuj ponownie”.</source>
        <translation>Could not transcribe: %1. If the recording opened, it is in the list with the “Try again” button.</translation>
    </message>
    <message>
        <source>Ten plik nie jest nagraniem: %1</source>
        <translation>This file is not a recording: %1</translation>
    </message>
    <message>
        <source>Nie udało się wczytać notatek.</source>
        <translation>Could not load the notes.</translation>
    </message>
</context>
<context>
    <name>ObservedPanel</name>
    <message>
        <source>Ostatnio zauważone</source>
        <translation>Recently seen</translation>
    </message>
    <message>
        <source>Poprawki, które Velmora zobaczył, i co z nimi zrobił. Gdy słowo nie zostało zapamiętane, zaznacz je w aplikacji i naciśnij %1: wtedy Velmora nauczy się go od razu.</source>
        <translation>Corrections Velmora saw and what it did with them. When a word was not remembered, select it in the app and press %1: Velmora then learns it at once.</translation>
    </message>
    <message>
        <source>Popraw: zapamiętane jako reguła zamiany</source>
        <translation>Fix: remembered as a replacement rule</translation>
    </message>
    <message>
        <source>Zapamiętane jako reguła zamiany</source>
        <translation>Remembered as a replacement rule</translation>
    </message>
    <message>
        <source>Zapamiętane jako podpowiedź dla AI (oba słowa istnieją)</source>
        <translation>Remembered as a hint for AI (both words exist)</translation>
    </message>
    <message>
        <source>Pominięte</source>
        <translation>Skipped</translation>
    </message>
    <message>
        <source>Zmieniła się większość tekstu: to przepisanie, nie poprawka</source>
        <translation>Most of the text changed: a rewrite, not a correction</translation>
    </message>
    <message>
        <source>Zmiana dłuższa niż 3 słowa: trafia do profilu stylu</source>
        <translation>A change longer than 3 words: it goes to the style profile</translation>
    </message>
    <message>
        <source>Tylko wielka litera na początku zdania</source>
        <translation>Only a capital letter at the start of a sentence</translation>
    </message>
    <message>
        <source>Zwykłe słowa po obu stronach, wygląda na zmianę treści. Jeśli to źle rozpoznane słowo, użyj %1</source>
        <translation>Ordinary words on both sides, looks like a change of content. If it is a misrecognised word, use %1</translation>
    </message>
    <message>
        <source>Zmieniła się tylko interpunkcja</source>
        <translation>Only the punctuation changed</translation>
    </message>
    <message>
        <source>Cofnięte wcześniej, więc się tego nie uczę</source>
        <translation>Undone earlier, so I do not learn it</translation>
    </message>
    <message>
        <source>Już to znam</source>
        <translation>Already known</translation>
    </message>
    <message>
        <source>Ta aplikacja nie pokazuje tekstu pola, więc nie widzę tu poprawek. Użyj %1</source>
        <translation>This app does not show its field&apos;s text, so I cannot see corrections here. Use %1</translation>
    </message>
    <message>
        <source>Reguła</source>
        <translation>Rule</translation>
    </message>
    <message>
        <source>Podpowiedź AI</source>
        <translation>AI hint</translation>
    </message>
    <message>
        <source>Znane</source>
        <translation>Known</translation>
    </message>
    <message>
        <source>Nieznana aplikacja</source>
        <translation>Unknown app</translation>
    </message>
    <message>
        <source>Nauka jest wyłączona w Ustawieniach.</source>
        <translation>Learning is turned off in Settings.</translation>
    </message>
    <message>
        <source>Nic jeszcze. Popraw coś w wklejonym tekście albo użyj %1.</source>
        <translation>Nothing yet. Correct something in pasted text or use %1.</translation>
    </message>
    <message>
        <source>Pokaż mniej</source>
        <translation>Show less</translation>
    </message>
    <message>
        <source>Pokaż wszystkie (%1)</source>
        <translation>Show all (%1)</translation>
    </message>
    <message>
        <source>Wyczyść listę</source>
        <translation>Clear list</translation>
    </message>
    <message>
        <source>Odblokuj</source>
        <translation>Unblock</translation>
    </message>
</context>
<context>
    <name>OnboardingKeycap</name>
    <message>
        <source>Skrót nagrywania</source>
        <translation>Recording shortcut</translation>
    </message>
</context>
<context>
    <name>OnboardingModel</name>
    <message>
        <source>Zakończ</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Dalej</source>
        <translation>Next</translation>
    </message>
</context>
<context>
    <name>OnboardingResetRow</name>
    <message>
        <source>Uruchom</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>Uruchom wprowadzenie ponownie</source>
        <translation>Run the introduction again</translation>
    </message>
    <message>
        <source>Wprowadzenie pokaże się przy następnym uruchomieniu.</source>
        <translation>The introduction will show at the next launch.</translation>
    </message>
    <message>
        <source>Zaplanowane</source>
        <translation>Scheduled</translation>
    </message>
</context>
<context>
    <name>OnboardingStep</name>
    <message>
        <source>Witaj</source>
        <translation>Welcome</translation>
    </message>
    <message>
        <source>Uprawnienia</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Skrót</source>
        <translation>Shortcut</translation>
    </message>
    <message>
        <source>Wypróbuj</source>
        <translation>Try it</translation>
    </message>
</context>
<context>
    <name>OnboardingView</name>
    <message>
        <source>Krok %1 z %2</source>
        <translation>Step %1 of %2</translation>
    </message>
    <message>
        <source>Postęp wprowadzenia</source>
        <translation>Onboarding progress</translation>
    </message>
    <message>
        <source>Wstecz</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Pomiń wprowadzenie</source>
        <translation>Skip onboarding</translation>
    </message>
</context>
<context>
    <name>OnboardingWindow</name>
    <message>
        <source>Wprowadzenie</source>
        <translation>Getting started</translation>
    </message>
</context>
<context>
    <name>OpenRouterError</name>
    <message>
        <source>AI: błąd serwera (kod %1).</source>
        <translation>AI: server error (code %1).</translation>
    </message>
    <message>
        <source>AI: przekroczono limit zapytań. Spróbuj za chwilę.</source>
        <translation>AI: too many requests. Try again in a moment.</translation>
    </message>
    <message>
        <source>Brak dostępu do AI. Dodaj własny klucz w Modele &gt; Zaawansowane.</source>
        <translation>No access to AI. Add your own key in Models &gt; Advanced.</translation>
    </message>
    <message>
        <source>Błąd sieci: %1</source>
        <translation>Network error: %1</translation>
    </message>
    <message>
        <source>Nie udało się przygotować zapytania do AI.</source>
        <translation>The AI request could not be prepared.</translation>
    </message>
    <message>
        <source>Nieoczekiwana odpowiedź AI.</source>
        <translation>Unexpected AI response.</translation>
    </message>
    <message>
        <source>Nieprawidłowy klucz AI.</source>
        <translation>Invalid AI key.</translation>
    </message>
</context>
<context>
    <name>OpenRouterKeySection</name>
    <message>
        <source>Klucz API do AI</source>
        <translation>AI API key</translation>
    </message>
    <message>
        <source>Skąd wziąć klucz</source>
        <translation>Where to get a key</translation>
    </message>
    <message>
        <source>Z własnym kluczem wybierzesz poniżej inny model niż Velmora AI.</source>
        <translation>With your own key you can choose a model other than Velmora AI below.</translation>
    </message>
    <message>
        <source>Klucz usunięty. Działa Velmora AI.</source>
        <translation>Key removed. Velmora AI is in use.</translation>
    </message>
    <message>
        <source>Poprawianie przez AI przejdzie wtedy na Velmora AI.</source>
        <translation>AI correction will then switch to Velmora AI.</translation>
    </message>
    <message>
        <source>Poprawianie przez AI przestanie wtedy działać, dopóki nie dodasz klucza ponownie.</source>
        <translation>AI correction will then stop working until you add a key again.</translation>
    </message>
    <message>
        <source>Klucz zapisany, ale model %1 nie jest już dostępny. Wybierz inny.</source>
        <translation>Key saved, but the model %1 is no longer available. Choose another one.</translation>
    </message>
</context>
<context>
    <name>OpenRouterModels</name>
    <message>
        <source>%1 / %2 za 1M</source>
        <translation>%1 / %2 per 1M</translation>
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
    <name>PermissionsStep</name>
    <message>
        <source>Przyznano</source>
        <translation>Granted</translation>
    </message>
    <message>
        <source>Wymagane</source>
        <translation>Required</translation>
    </message>
    <message>
        <source>Zablokowane</source>
        <translation>Blocked</translation>
    </message>
    <message>
        <source>Zablokowane przez ograniczenia systemu.</source>
        <translation>Blocked by system restrictions.</translation>
    </message>
    <message>
        <source>Odmówiono</source>
        <translation>Denied</translation>
    </message>
    <message>
        <source>Włącz mikrofon w ustawieniach dźwięku.</source>
        <translation>Turn the microphone on in the sound settings.</translation>
    </message>
    <message>
        <source>Nieznany stan</source>
        <translation>Unknown state</translation>
    </message>
    <message>
        <source>Nadal wyłączone. Po włączeniu uruchom aplikację ponownie.</source>
        <translation>Still off. After turning it on, restart the app.</translation>
    </message>
    <message>
        <source>Włącz ułatwienia dostępu pulpitu, np. gsettings set org.gnome.desktop.interface toolkit-accessibility true, albo czytnik ekranu.</source>
        <translation>Turn on the desktop&apos;s accessibility, e.g. gsettings set org.gnome.desktop.interface toolkit-accessibility true, or a screen reader.</translation>
    </message>
    <message>
        <source>Zezwól</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>Otwórz ustawienia</source>
        <translation>Open settings</translation>
    </message>
    <message>
        <source>Uruchom ponownie</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Dwa uprawnienia</source>
        <translation>Two permissions</translation>
    </message>
    <message>
        <source>Bez mikrofonu Velmora Cię nie usłyszy. Skrót i wklejanie działają w sesji X11 bez dodatkowych uprawnień.</source>
        <translation>Without the microphone Velmora cannot hear you. The shortcut and pasting work in an X11 session with no further permission.</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Do nagrywania Twojego głosu. Dźwięk jest przetwarzany lokalnie, nic nie wychodzi z tego komputera bez Twojej zgody.</source>
        <translation>To record your voice. Sound is processed locally; nothing leaves this computer without your consent.</translation>
    </message>
    <message>
        <source>Dostępność</source>
        <translation>Accessibility</translation>
    </message>
    <message>
        <source>Skrót i wklejanie działają bez niej. Przez szynę dostępności Velmora czyta tekst, który poprawiasz po wklejeniu (żeby uczyć się z poprawek) albo zaznaczasz do poprawy, i znajduje karty rozmów w przeglądarce.</source>
        <translation>The shortcut and pasting work without it. Through the accessibility bus Velmora reads the text you correct after a paste (to learn from your corrections) or select to fix, and finds call tabs in the browser.</translation>
    </message>
    <message>
        <source>poprzednia aplikacja</source>
        <translation>the previous app</translation>
    </message>
    <message>
        <source>Stara wersja aplikacji</source>
        <translation>Old version of the app</translation>
    </message>
    <message>
        <source>Uruchomiona jest stara wersja (%1). Obie używają tego samego skrótu, więc nagranie i wklejenie zdarzyłyby się dwa razy.</source>
        <translation>An old version is running (%1). Both use the same shortcut, so recording and pasting would happen twice.</translation>
    </message>
    <message>
        <source>Uruchomiona</source>
        <translation>Running</translation>
    </message>
    <message>
        <source>Zamknij starą wersję</source>
        <translation>Quit the old version</translation>
    </message>
    <message>
        <source>Opcjonalne</source>
        <translation>Optional</translation>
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
    <name>RecorderDemoControls</name>
    <message>
        <source>Mikrofon wbudowany</source>
        <translation>Built-in microphone</translation>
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
    <name>RecordingReader</name>
    <message>
        <source>Nagranie jest puste.</source>
        <translation>The recording is empty.</translation>
    </message>
    <message>
        <source>Nagranie jest za długie, aby je odczytać.</source>
        <translation>The recording is too long to read.</translation>
    </message>
    <message>
        <source>Nie udało się odczytać nagrania.</source>
        <translation>The recording could not be read.</translation>
    </message>
</context>
<context>
    <name>RelativeDateText</name>
    <message>
        <source>teraz</source>
        <translation>now</translation>
    </message>
    <message>
        <source>minutę temu</source>
        <translation>a minute ago</translation>
    </message>
    <message>
        <source>%1 minuty temu</source>
        <translation>%1 minutes ago</translation>
    </message>
    <message>
        <source>%1 minut temu</source>
        <translation>%1 minutes ago</translation>
    </message>
    <message>
        <source>godzinę temu</source>
        <translation>an hour ago</translation>
    </message>
    <message>
        <source>%1 godziny temu</source>
        <translation>%1 hours ago</translation>
    </message>
    <message>
        <source>%1 godzin temu</source>
        <translation>%1 hours ago</translation>
    </message>
    <message>
        <source>wczoraj</source>
        <translation>yesterday</translation>
    </message>
    <message>
        <source>%1 dni temu</source>
        <translation>%1 days ago</translation>
    </message>
    <message>
        <source>tydzień temu</source>
        <translation>last week</translation>
    </message>
    <message>
        <source>%1 tygodnie temu</source>
        <translation>%1 weeks ago</translation>
    </message>
    <message>
        <source>%1 tygodni temu</source>
        <translation>%1 weeks ago</translation>
    </message>
    <message>
        <source>miesiąc temu</source>
        <translation>last month</translation>
    </message>
    <message>
        <source>%1 miesiące temu</source>
        <translation>%1 months ago</translation>
    </message>
    <message>
        <source>%1 miesięcy temu</source>
        <translation>%1 months ago</translation>
    </message>
    <message>
        <source>rok temu</source>
        <translation>last year</translation>
    </message>
    <message>
        <source>%1 lata temu</source>
        <translation>%1 years ago</translation>
    </message>
    <message>
        <source>%1 lat temu</source>
        <translation>%1 years ago</translation>
    </message>
</context>
<context>
    <name>ReplacementRow</name>
    <message>
        <source>Edytuj regułę</source>
        <translation>Edit rule</translation>
    </message>
    <message>
        <source>Usuń regułę</source>
        <translation>Delete rule</translation>
    </message>
    <message>
        <source>Kliknij, aby edytować</source>
        <translation>Click to edit</translation>
    </message>
    <message>
        <source>Usłyszane</source>
        <translation>Heard</translation>
    </message>
    <message>
        <source>Zamiana</source>
        <translation>Replacement</translation>
    </message>
    <message>
        <source>Zapisz zmianę</source>
        <translation>Save change</translation>
    </message>
</context>
<context>
    <name>ReplacementsPanel</name>
    <message>
        <source>np. vel mora, welmora</source>
        <translation>e.g. vel mora, welmora</translation>
    </message>
    <message>
        <source>np. Velmora</source>
        <translation>e.g. Velmora</translation>
    </message>
    <message>
        <source>Dodaj</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Zamiany</source>
        <translation>Replacements</translation>
    </message>
    <message>
        <source>Gdy silnik usłyszy jedno z wyrażeń po lewej, w tekście pojawi się wersja po prawej. Kilka wariantów oddziel przecinkami. To jedyny sposób, aby model lokalny poprawnie pisał nazwy własne.</source>
        <translation>When the engine hears one of the phrases on the left, the text gets the version on the right. Separate variants with commas. This is the only way for the local model to spell proper names right.</translation>
    </message>
    <message>
        <source>Brak reguł. Dodaj pierwszą poniżej.</source>
        <translation>No rules. Add the first one below.</translation>
    </message>
    <message>
        <source>Usłyszane</source>
        <translation>Heard</translation>
    </message>
    <message>
        <source>Zamiana na</source>
        <translation>Replace with</translation>
    </message>
    <message>
        <source>Zamiana</source>
        <translation>Replacement</translation>
    </message>
</context>
<context>
    <name>RetentionRow</name>
    <message>
        <source>%1 dniach</source>
        <translation>%1 days</translation>
    </message>
    <message>
        <source>Dotyczy tylko plików audio; teksty i statystyki zostają.</source>
        <translation>Applies to audio files only; texts and statistics stay.</translation>
    </message>
    <message>
        <source>Nigdy</source>
        <translation>Never</translation>
    </message>
    <message>
        <source>Usuwaj nagrania po</source>
        <translation>Delete recordings after</translation>
    </message>
</context>
<context>
    <name>STTError</name>
    <message>
        <source>Brak dostępu do chmury. Dodaj klucz w Ustawieniach.</source>
        <translation>No access to the cloud. Add a key in Settings.</translation>
    </message>
    <message>
        <source>Błąd serwera (%lld).</source>
        <translation>Server error (%lld).</translation>
    </message>
    <message>
        <source>Błąd sieci: %@</source>
        <translation>Network error: %@</translation>
    </message>
    <message>
        <source>Limit chmury w tym miesiącu jest wyczerpany. Velmora użyje modelu lokalnego.</source>
        <translation>This month&apos;s cloud limit is used up. Velmora will use the local model.</translation>
    </message>
    <message>
        <source>Nagranie jest za duże, aby wysłać je do chmury.</source>
        <translation>The recording is too large to send to the cloud.</translation>
    </message>
    <message>
        <source>Nieprawidłowa odpowiedź serwera.</source>
        <translation>Invalid server response.</translation>
    </message>
    <message>
        <source>Nieprawidłowy klucz API</source>
        <translation>Invalid API key</translation>
    </message>
    <message>
        <source>Przekroczono czas oczekiwania na odpowiedź serwera.</source>
        <translation>The server took too long to answer.</translation>
    </message>
    <message>
        <source>Przekroczono limit zapytań. Spróbuj ponownie za chwilę.</source>
        <translation>Too many requests. Try again in a moment.</translation>
    </message>
    <message>
        <source>Pęk kluczy nie odpowiedział na czas.</source>
        <translation>The keyring did not answer in time.</translation>
    </message>
    <message>
        <source>Serwer zwrócił pustą transkrypcję.</source>
        <translation>The server returned an empty transcript.</translation>
    </message>
</context>
<context>
    <name>SavePanel</name>
    <message>
        <source>Eksportuj historię</source>
        <translation>Export history</translation>
    </message>
    <message>
        <source>Plik CSV (*.csv)</source>
        <translation>CSV file (*.csv)</translation>
    </message>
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
    <message>
        <source>Zapisz spotkanie</source>
        <translation>Save meeting</translation>
    </message>
    <message>
        <source>Plik Markdown (*.md)</source>
        <translation>Markdown file (*.md)</translation>
    </message>
    <message>
        <source>Plik JSON (*.json)</source>
        <translation>JSON file (*.json)</translation>
    </message>
    <message>
        <source>Nagrania audio (%1)</source>
        <translation>Audio recordings (%1)</translation>
    </message>
    <message>
        <source>Filmy (%1)</source>
        <translation>Videos (%1)</translation>
    </message>
    <message>
        <source>Wybierz nagrania, z których powstaną notatki</source>
        <translation>Choose the recordings to make notes from</translation>
    </message>
    <message>
        <source>Importuj</source>
        <translation>Import</translation>
    </message>
</context>
<context>
    <name>SavedTimeHero</name>
    <message>
        <source>Biblioteka nie jest otwarta, więc statystyk nie ma.</source>
        <translation>The library is not open, so there are no statistics.</translation>
    </message>
    <message>
        <source>Dni z rzędu</source>
        <translation>Day streak</translation>
    </message>
    <message>
        <source>Ile słów na 100 wklejonych poprawiasz ręcznie (ostatnie 14 dni). Im mniej, tym lepiej Velmora zna Twoje słowa.</source>
        <translation>How many words per 100 pasted you correct by hand (last 14 days). The fewer, the better Velmora knows your words.</translation>
    </message>
    <message>
        <source>Poprawki/100 słów</source>
        <translation>Fixes/100 words</translation>
    </message>
    <message>
        <source>Słowa dziś</source>
        <translation>Words today</translation>
    </message>
    <message>
        <source>Słowa/min</source>
        <translation>Words/min</translation>
    </message>
    <message>
        <source>Zaoszczędzony czas</source>
        <translation>Time saved</translation>
    </message>
    <message>
        <source>Brak danych</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>Statystyki nie wczytały się.</source>
        <translation>The statistics did not load.</translation>
    </message>
</context>
<context>
    <name>SelfLearning</name>
    <message>
        <source>Cofnij</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Dodano do słownika: </source>
        <translation>Added to the dictionary: </translation>
    </message>
    <message>
        <source>Zapamiętałem: </source>
        <translation>Remembered: </translation>
    </message>
</context>
<context>
    <name>SettingsLevelPicker</name>
    <message>
        <source>Podstawowe</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>Zaawansowane</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>Widok ustawień</source>
        <translation>Settings view</translation>
    </message>
</context>
<context>
    <name>SessionWaysRow</name>
    <message>
        <source>Dodaj skrót w ustawieniach GNOME</source>
        <translation>Add the shortcut to GNOME's settings</translation>
    </message>
    <message>
        <source>Skrót dodany: każde naciśnięcie włącza albo kończy dyktowanie.</source>
        <translation>Shortcut added: each press starts or ends dictation.</translation>
    </message>
    <message>
        <source>Nie udało się dodać skrótu. GNOME przypisuje tylko skrót z klawiszem, nie sam modyfikator: wybierz taki skrót i spróbuj ponownie.</source>
        <translation>The shortcut could not be added. GNOME binds only a shortcut with a key, not a modifier alone: choose such a shortcut and try again.</translation>
    </message>
    <message>
        <source>Czytaj klawiaturę wprost z urządzeń</source>
        <translation>Read the keyboard straight from its devices</translation>
    </message>
    <message>
        <source>Przytrzymanie samego klawisza, gdzie pulpit go nie przekazuje. Velmora widzi wtedy każdy klawisz naciśnięty w każdym programie, także hasła. Wymaga grupy input (/dev/input). Działa po ponownym uruchomieniu Velmora.</source>
        <translation>Holding a key alone where the desktop does not pass it on. Velmora then sees every key pressed in every program, passwords too. Needs the input group (/dev/input). Takes effect after Velmora restarts.</translation>
    </message>
    <message>
        <source>Sesja Wayland bez portalu skrótów: Velmora może dodać w ustawieniach klawiatury GNOME własny skrót z tym poleceniem. Każde naciśnięcie włącza albo kończy dyktowanie (bez przytrzymania).</source>
        <translation>Wayland session without a shortcuts portal: Velmora can add a custom shortcut with this command to GNOME's keyboard settings. Each press starts or ends dictation (no hold).</translation>
    </message>
    <message>
        <source>Sesja Wayland: Velmora czyta skrót wprost z urządzeń klawiatury; przytrzymanie i krótkie naciśnięcie działają jak zwykle.</source>
        <translation>Wayland session: Velmora reads the shortcut straight from the keyboard devices; hold and tap work as usual.</translation>
    </message>
    <message>
        <source>Wiersze do wklejenia</source>
        <translation>Lines to paste</translation>
    </message>
    <message>
        <source>Sesja Wayland: skrót przypisuje kompozytor. Wklej te wiersze do konfiguracji sway (~/.config/sway/config) i przeładuj ją (swaymsg reload): przytrzymanie i krótkie naciśnięcie działają jak zwykle.</source>
        <translation>Wayland session: the compositor binds the shortcut. Paste these lines into the sway configuration (~/.config/sway/config) and reload it (swaymsg reload): holding and a short press work as usual.</translation>
    </message>
    <message>
        <source>Sesja Wayland: ten pulpit nie przekazuje Velmora skrótu. Dodaj w ustawieniach klawiatury pulpitu własny skrót z tym poleceniem: każde naciśnięcie włącza albo kończy dyktowanie (bez przytrzymania).</source>
        <translation>Wayland session: this desktop does not pass the shortcut to Velmora. Add a custom shortcut with this command in the desktop's keyboard settings: each press starts or ends the dictation (no holding).</translation>
    </message>
    <message>
        <source>Sesja Wayland: skrót działa przez pulpit.</source>
        <translation>Wayland session: the shortcut works through the desktop.</translation>
    </message>
    <message>
        <source>Wklejanie: Ctrl+V przez wirtualną klawiaturę kompozytora, w każdym układzie klawiatury.</source>
        <translation>Pasting: Ctrl+V through the compositor's virtual keyboard, on any keyboard layout.</translation>
    </message>
    <message>
        <source>Wklejanie: ta sesja nie pozwala Velmora naciskać klawiszy w innych programach. Tekst zostaje w schowku: wklej go Ctrl+V.</source>
        <translation>Pasting: this session does not let Velmora press keys in other programs. The text stays on the clipboard: paste it with Ctrl+V.</translation>
    </message>
    <message>
        <source>Wklejanie: Ctrl+V przez pulpit.</source>
        <translation>Pasting: Ctrl+V through the desktop.</translation>
    </message>
    <message>
        <source>Schowek: przez kompozytor; po wklejeniu Velmora przywraca to, co w nim było.</source>
        <translation>Clipboard: through the compositor; after a paste Velmora puts back what was on it.</translation>
    </message>
    <message>
        <source>Schowek: przez XWayland; po wklejeniu Velmora przywraca to, co w nim było.</source>
        <translation>Clipboard: through XWayland; after a paste Velmora puts back what was on it.</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Akapity</source>
        <translation>Paragraphs</translation>
    </message>
    <message>
        <source>Aplikacja</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Ciemniejsze szkło paneli i paska bocznego. Domyślnie 20%.</source>
        <translation>Darker glass of the panels and the sidebar. 20% by default.</translation>
    </message>
    <message>
        <source>Ciemniejsze tło za panelami. Domyślnie 10%.</source>
        <translation>A darker backdrop behind the panels. 10% by default.</translation>
    </message>
    <message>
        <source>Ciemny</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Ciemny i Jasny to ruchomy gradient w kolorach marki, Zmierzch to żywe jezioro o zachodzie słońca, a Gradient to spokojne niebo.</source>
        <translation>Dark and Light are a moving gradient in the brand colours, Dusk is a living lake at sunset, and Gradient is a calm sky.</translation>
    </message>
    <message>
        <source>Dźwięki</source>
        <translation>Sounds</translation>
    </message>
    <message>
        <source>Gdy przeliterujesz słowo na głos albo poprawisz wklejony tekst, Velmora zapamięta poprawną wersję. Przy poprawianiu przez AI nauczone słowa i próbki Twojego stylu idą razem z tekstem do AI. Nauczone słowa zobaczysz i cofniesz w Słowniku.</source>
        <translation>When you spell a word aloud or correct pasted text, Velmora remembers the right version. With AI correction, learned words and samples of your style go to the AI along with the text. You can see and undo learned words in the Dictionary.</translation>
    </message>
    <message>
        <source>Gdy przeliterujesz słowo na głos albo poprawisz wklejony tekst, Velmora zapamięta poprawną wersję. Wszystko zostaje na tym komputerze, a nauczone słowa zobaczysz i cofniesz w Słowniku.</source>
        <translation>When you spell a word aloud or correct pasted text, Velmora remembers the right version. Everything stays on this computer, and you can see and undo learned words in the Dictionary.</translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation>Gradient</translation>
    </message>
    <message>
        <source>Historia</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Jasny</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Krótkie naciśnięcie włącza dyktowanie do następnego naciśnięcia. Przytrzymanie nagrywa tak długo, jak trzymasz klawisz. Esc dwa razy anuluje.</source>
        <translation>A short press dictates until the next press. Holding records for as long as you hold the key. Esc twice cancels.</translation>
    </message>
    <message>
        <source>Naciśnij skrót w dowolnej aplikacji, powiedz, co chcesz zapamiętać, i naciśnij go jeszcze raz. Nagranie i jego tekst trafią do Notatek, nic nie zostanie wklejone.</source>
        <translation>Press the shortcut in any app, say what you want to remember and press it again. The recording and its text go to Notes; nothing is pasted.</translation>
    </message>
    <message>
        <source>Nagrywanie</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Nauka</source>
        <translation>Learning</translation>
    </message>
    <message>
        <source>Nauka jest wyłączona w zakładce Podstawowe.</source>
        <translation>Learning is turned off on the Basic tab.</translation>
    </message>
    <message>
        <source>Notatka głosowa: %1</source>
        <translation>Voice note: %1</translation>
    </message>
    <message>
        <source>Podgląd na żywo</source>
        <translation>Live preview</translation>
    </message>
    <message>
        <source>Pokazuj powiadomienia o nauce</source>
        <translation>Show learning notifications</translation>
    </message>
    <message>
        <source>Pokrywa jest zamknięta: wbudowany mikrofon jest pomijany.</source>
        <translation>The lid is closed: the built-in microphone is skipped.</translation>
    </message>
    <message>
        <source>Popraw zaznaczony tekst: %1</source>
        <translation>Fix selected text: %1</translation>
    </message>
    <message>
        <source>Przyciemnienie tła</source>
        <translation>Backdrop dimming</translation>
    </message>
    <message>
        <source>Przydymienie paneli</source>
        <translation>Panel smoke</translation>
    </message>
    <message>
        <source>Przywracaj schowek</source>
        <translation>Restore clipboard</translation>
    </message>
    <message>
        <source>Skrót</source>
        <translation>Shortcut</translation>
    </message>
    <message>
        <source>Spacja po wklejeniu</source>
        <translation>Space after pasting</translation>
    </message>
    <message>
        <source>Tło okna</source>
        <translation>Window backdrop</translation>
    </message>
    <message>
        <source>Ucz się z moich poprawek</source>
        <translation>Learn from my corrections</translation>
    </message>
    <message>
        <source>Ukryj ikonę na pasku zadań</source>
        <translation>Hide the taskbar icon</translation>
    </message>
    <message>
        <source>Wklejanie</source>
        <translation>Pasting</translation>
    </message>
    <message>
        <source>Wycisz system podczas nagrywania</source>
        <translation>Mute the system while recording</translation>
    </message>
    <message>
        <source>Wygląd</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Zapisuj historię</source>
        <translation>Save history</translation>
    </message>
    <message>
        <source>Zaznacz źle rozpoznane słowo w dowolnej aplikacji, naciśnij skrót i wpisz poprawną wersję. Velmora podmieni tekst i od razu się tego nauczy.</source>
        <translation>Select a misrecognised word in any app, press the shortcut and type the right version. Velmora replaces the text and learns it at once.</translation>
    </message>
    <message>
        <source>Zmierzch</source>
        <translation>Dusk</translation>
    </message>
</context>
<context>
    <name>ShortcutStep</name>
    <message>
        <source>Jeden skrót, dwa sposoby użycia. Domyślnie %1.</source>
        <translation>One shortcut, two ways to use it. By default %1.</translation>
    </message>
    <message>
        <source>Skrót do dyktowania</source>
        <translation>Dictation shortcut</translation>
    </message>
    <message>
        <source>Skrót nagrywania</source>
        <translation>Recording shortcut</translation>
    </message>
    <message>
        <source>Przytrzymaj, mów i puść: tekst wkleja się po zwolnieniu klawisza.</source>
        <translation>Hold, speak and let go: the text is pasted when you release the key.</translation>
    </message>
    <message>
        <source>Naciśnij krótko: nagrywanie zostaje włączone, kolejne naciśnięcie je kończy.</source>
        <translation>Press briefly: recording starts, the next press ends it.</translation>
    </message>
    <message>
        <source>Dwa razy Esc podczas nagrywania anuluje bez wklejania.</source>
        <translation>Pressing Esc twice while recording cancels without pasting.</translation>
    </message>
</context>
<context>
    <name>SourcePicker</name>
    <message>
        <source>Przez konto Velmora, bez własnego klucza</source>
        <translation>Through your Velmora account, no key of your own</translation>
    </message>
    <message>
        <source>Własny klucz</source>
        <translation>Own key</translation>
    </message>
    <message>
        <source>Prosto do dostawcy, z Twojego komputera</source>
        <translation>Straight to the provider, from your computer</translation>
    </message>
    <message>
        <source>Najpierw zapisz klucz poniżej</source>
        <translation>Save a key below first</translation>
    </message>
</context>
<context>
    <name>SpeechDetectorStatusLine</name>
    <message>
        <source>Wykrywanie mowy do spotkań: pobieram...</source>
        <translation>Speech detection for meetings: downloading...</translation>
    </message>
    <message>
        <source>Wykrywanie mowy do spotkań: gotowe</source>
        <translation>Speech detection for meetings: ready</translation>
    </message>
    <message>
        <source>Wykrywanie mowy do spotkań: nie pobrano (%1)</source>
        <translation>Speech detection for meetings: not downloaded (%1)</translation>
    </message>
</context>
<context>
    <name>Stats</name>
    <message>
        <source>%1 mln</source>
        <translation>%1 M</translation>
    </message>
    <message>
        <source>%1 tys.</source>
        <translation>%1 K</translation>
    </message>
    <message>
        <source>Dziennie</source>
        <translation>Daily</translation>
    </message>
    <message>
        <source>Minuty</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Podyktowano %1 słów w %2 sesjach</source>
        <translation>Dictated %1 words in %2 sessions</translation>
    </message>
    <message>
        <source>Sesje</source>
        <translation>Sessions</translation>
    </message>
    <message>
        <source>Słowa</source>
        <translation>Words</translation>
    </message>
    <message>
        <source>Zacznij dyktować, aby zobaczyć zaoszczędzony czas</source>
        <translation>Start dictating to see the time saved</translation>
    </message>
    <message>
        <source>godz.</source>
        <comment>Unit after the Pulpit&apos;s big saved-hours number</comment>
        <translation>h</translation>
    </message>
    <message>
        <source>min</source>
        <comment>Unit after the Pulpit&apos;s big saved-minutes number</comment>
        <translation>min</translation>
    </message>
    <message>
        <source>razem %1 · śr. %2/dzień</source>
        <translation>total %1 · avg. %2/day</translation>
    </message>
    <message>
        <source>śr. %1/dzień · najlepiej %2</source>
        <translation>avg. %1/day · best %2</translation>
    </message>
    <message>
        <source>Łącznie</source>
        <translation>Total</translation>
    </message>
</context>
<context>
    <name>StoreError</name>
    <message>
        <source>Nie udało się odczytać ani zapisać danych.</source>
        <translation>The data could not be read or written.</translation>
    </message>
    <message>
        <source>Nie znaleziono pliku danych.</source>
        <translation>The data file was not found.</translation>
    </message>
</context>
<context>
    <name>StylePanel</name>
    <message>
        <source>Twój styl</source>
        <translation>Your style</translation>
    </message>
    <message>
        <source>Zaktualizuj teraz</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>Wyczyść</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Zapisz</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Velmora sam uzupełnia ten opis co kilka Twoich poprawek stylu: powitania, interpunkcję, ton. Działa z trybami AI. Możesz go dowolnie zmienić.</source>
        <translation>Velmora fills in this description itself every few of your style corrections: greetings, punctuation, tone. It works with the AI modes. You can change it freely.</translation>
    </message>
    <message>
        <source>Włącz tryb AI, aby Velmora uczył się Twojego stylu.</source>
        <translation>Turn on AI mode so Velmora learns your style.</translation>
    </message>
    <message>
        <source>Nowe poprawki stylu: %1 z %2 do następnej aktualizacji.</source>
        <translation>New style corrections: %1 of %2 until the next update.</translation>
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
    <name>SystemAudioCheckRow</name>
    <message>
        <source>Brak dostępu</source>
        <translation>No access</translation>
    </message>
    <message>
        <source>Coś gra, a Velmora słyszy ciszę. Zezwól na nagrywanie dźwięku systemu i sprawdź ponownie.</source>
        <translation>Something is playing, but Velmora hears silence. Allow recording system audio and check again.</translation>
    </message>
    <message>
        <source>Działa</source>
        <translation>Works</translation>
    </message>
    <message>
        <source>Dostęp do dźwięku systemu</source>
        <translation>System audio access</translation>
    </message>
    <message>
        <source>Otwórz Ustawienia systemowe</source>
        <translation>Open System Settings</translation>
    </message>
    <message>
        <source>Puść coś na chwilę (np. film) i sprawdź ponownie.</source>
        <translation>Play something for a moment (e.g. a video) and check again.</translation>
    </message>
    <message>
        <source>Sprawdzisz po zakończeniu nagrywania spotkania.</source>
        <translation>You can check once the meeting recording ends.</translation>
    </message>
    <message>
        <source>Sprawdź</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Sprawdź dostęp do dźwięku systemu</source>
        <translation>Check system audio access</translation>
    </message>
    <message>
        <source>Słucham dźwięku systemu przez 2 sekundy...</source>
        <translation>Listening to system audio for 2 seconds...</translation>
    </message>
    <message>
        <source>Tak Velmora słyszy rozmówców. Puść coś (np. film) i sprawdź.</source>
        <translation>This is how Velmora hears the other participants. Play something (e.g. a video) and check.</translation>
    </message>
    <message>
        <source>Velmora słyszy dźwięk innych aplikacji.</source>
        <translation>Velmora hears the sound of other apps.</translation>
    </message>
</context>
<context>
    <name>TestButtonRow</name>
    <message>
        <source>Testuj</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>OK, %1 ms</source>
        <translation>OK, %1 ms</translation>
    </message>
</context>
<context>
    <name>TextOutput</name>
    <message>
        <source>Brak uprawnienia Dostępność</source>
        <translation>No accessibility permission</translation>
    </message>
    <message>
        <source>Skopiowano - naciśnij Ctrl+V</source>
        <translation>Copied - press Ctrl+V</translation>
    </message>
</context>
<context>
    <name>ToolChip</name>
    <message>
        <source>Usuń %1</source>
        <translation>Remove %1</translation>
    </message>
</context>
<context>
    <name>ToolSearchField</name>
    <message>
        <source>Wyczyść wyszukiwanie</source>
        <translation>Clear the search</translation>
    </message>
</context>
<context>
    <name>ToolSpinner</name>
    <message>
        <source>Trwa</source>
        <translation>Working</translation>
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
        <source>Gotowe transkrypcje trafiają do Historii tylko do zamknięcia aplikacji.</source>
        <translation>Finished transcripts stay in History only until the app closes.</translation>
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
<context>
    <name>TranscriptionResult</name>
    <message>
        <source>Chmura nie jest dostępna bez klucza, użyto modelu lokalnego.</source>
        <translation>The cloud is not available without a key; the local model was used.</translation>
    </message>
    <message>
        <source>Chmura nie odpowiedziała, użyto modelu lokalnego.</source>
        <translation>The cloud did not answer; the local model was used.</translation>
    </message>
    <message>
        <source>Model lokalny jeszcze się przygotowuje, tym razem użyto chmury.</source>
        <translation>The local model is still getting ready; the cloud was used this time.</translation>
    </message>
</context>
<context>
    <name>TransportErrorText</name>
    <message>
        <source>brak połączenia z siecią</source>
        <translation>no network connection</translation>
    </message>
    <message>
        <source>nie udało się nawiązać bezpiecznego połączenia</source>
        <translation>a secure connection could not be made</translation>
    </message>
    <message>
        <source>nie udało się połączyć z serwerem</source>
        <translation>could not connect to the server</translation>
    </message>
    <message>
        <source>nie znaleziono serwera</source>
        <translation>the server was not found</translation>
    </message>
    <message>
        <source>serwer nie odpowiedział na czas</source>
        <translation>the server did not answer in time</translation>
    </message>
    <message>
        <source>serwer odmówił połączenia</source>
        <translation>the server refused the connection</translation>
    </message>
    <message>
        <source>serwer pośredniczący (proxy) nie przekazał połączenia</source>
        <translation>the proxy server did not pass the connection on</translation>
    </message>
    <message>
        <source>serwer przekierował na niezabezpieczony adres</source>
        <translation>the server redirected to an insecure address</translation>
    </message>
    <message>
        <source>serwer zamknął połączenie</source>
        <translation>the server closed the connection</translation>
    </message>
    <message>
        <source>zbyt wiele przekierowań</source>
        <translation>too many redirects</translation>
    </message>
</context>
<context>
    <name>TrendChart</name>
    <message>
        <source>Wykres: %1, %2, %3 dni</source>
        <translation>Chart: %1, %2, %3 days</translation>
    </message>
</context>
<context>
    <name>TrendControls</name>
    <message>
        <source>%1 d</source>
        <translation>%1 d</translation>
    </message>
    <message>
        <source>Miara</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>Tryb</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Zakres</source>
        <translation>Range</translation>
    </message>
</context>
<context>
    <name>TryItStep</name>
    <message>
        <source>Przytrzymaj %1 i powiedz coś. Puść klawisz, a tekst wklei się poniżej.</source>
        <translation>Hold %1 and say something. Release the key and the text is pasted below.</translation>
    </message>
    <message>
        <source>Czekam na skrót...</source>
        <translation>Waiting for the shortcut...</translation>
    </message>
    <message>
        <source>Słucham... mów swobodnie</source>
        <translation>Listening... speak freely</translation>
    </message>
    <message>
        <source>Pauza</source>
        <translation>Paused</translation>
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
        <source>Wypróbuj</source>
        <translation>Try it</translation>
    </message>
    <message>
        <source>Tutaj pojawi się to, co powiesz. Pole nie przyjmuje pisania, tylko dyktowanie.</source>
        <translation>What you say appears here. The field takes no typing, only dictation.</translation>
    </message>
    <message>
        <source>Bez uprawnienia Dostępność skrót nie działa, a tekst trafi tylko do schowka. Wróć do kroku Uprawnienia.</source>
        <translation>Without the Accessibility permission the shortcut does not work and the text only reaches the clipboard. Go back to the Permissions step.</translation>
    </message>
    <message>
        <source>Tekst jest w schowku. Naciśnij Ctrl+V, aby go wkleić.</source>
        <translation>The text is on the clipboard. Press Ctrl+V to paste it.</translation>
    </message>
    <message>
        <source>Działa! Tak samo zadziała w każdej aplikacji.</source>
        <translation>It works! It will work the same in every app.</translation>
    </message>
    <message>
        <source>Model lokalny nie jest pobrany, więc dyktowanie jeszcze nie zadziała.</source>
        <translation>The local model is not downloaded, so dictation will not work yet.</translation>
    </message>
    <message>
        <source>Wróć do kroku Model</source>
        <translation>Back to the Model step</translation>
    </message>
    <message>
        <source>Model wciąż się pobiera (%1%). Dyktowanie zadziała, gdy pobieranie się skończy.</source>
        <translation>The model is still downloading (%1%). Dictation will work once the download finishes.</translation>
    </message>
</context>
<context>
    <name>UpcomingMeetingsStrip</name>
    <message>
        <source>Nadchodzące</source>
        <translation>Upcoming</translation>
    </message>
    <message>
        <source>Nagraj</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Trwa</source>
        <translation>Now</translation>
    </message>
</context>
<context>
    <name>UpdatesRow</name>
    <message>
        <source>Aktualizacje</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Aktualizacje będą dostępne w wersji publicznej.</source>
        <translation>Updates will be available in the public release.</translation>
    </message>
    <message>
        <source>Sprawdzaj automatycznie</source>
        <translation>Check automatically</translation>
    </message>
    <message>
        <source>Sprawdź teraz</source>
        <translation>Check now</translation>
    </message>
</context>
<context>
    <name>MiddleElidedLabel</name>
    <message>
        <source>Kopiuj</source>
        <translation>Copy</translation>
    </message>
</context>
<context>
    <name>VersionFooter</name>
    <message>
        <source>Dane: %1</source>
        <translation>Data: %1</translation>
    </message>
</context>
<context>
    <name>VocabularyPanel</name>
    <message>
        <source>Słownictwo</source>
        <translation>Vocabulary</translation>
    </message>
    <message>
        <source>Nazwy własne, marki i żargon. Te słowa podpowiadają silnikowi w chmurze i poprawianiu przez AI. Model lokalny ich nie widzi: dla niego dodaj regułę w sekcji Zamiany.</source>
        <translation>Proper names, brands and jargon. These words guide the cloud engine and AI polishing. The local model does not see them: for it, add a rule under Replacements.</translation>
    </message>
    <message>
        <source>Brak słów. Dodaj pierwsze poniżej.</source>
        <translation>No words. Add the first ones below.</translation>
    </message>
    <message>
        <source>Dodaj słowa oddzielone przecinkami</source>
        <translation>Add words separated by commas</translation>
    </message>
</context>
<context>
    <name>WelcomeStep</name>
    <message>
        <source>Język aplikacji</source>
        <translation>App language</translation>
    </message>
    <message>
        <source>Mów, a tekst pojawia się tam, gdzie piszesz.</source>
        <translation>Speak, and the text appears where you type.</translation>
    </message>
    <message>
        <source>Zaczynamy</source>
        <translation>Let&apos;s start</translation>
    </message>
    <message>
        <source>Konfiguracja zajmie około minuty. Wszystko działa lokalnie na tym komputerze.</source>
        <translation>Setup takes about a minute. Everything runs locally on this computer.</translation>
    </message>
</context>
<context>
    <name>Whisper</name>
    <message>
        <source>Brak pliku konfiguracji generowania.</source>
        <translation>The generation configuration file is missing.</translation>
    </message>
    <message>
        <source>Brak pliku tokenizera.</source>
        <translation>The tokenizer file is missing.</translation>
    </message>
    <message>
        <source>Model nie jest wczytany.</source>
        <translation>The model is not loaded.</translation>
    </message>
    <message>
        <source>Nie można odczytać pliku modelu.</source>
        <translation>The model file cannot be read.</translation>
    </message>
    <message>
        <source>Nie można otworzyć pliku modelu.</source>
        <translation>The model file cannot be opened.</translation>
    </message>
    <message>
        <source>Nie udało się pobrać modelu: %1</source>
        <translation>The model could not be downloaded: %1</translation>
    </message>
    <message>
        <source>Nieobsługiwany język: %1.</source>
        <translation>Unsupported language: %1.</translation>
    </message>
    <message>
        <source>Plik konfiguracji generowania jest nieprawidłowy.</source>
        <translation>The generation configuration file is invalid.</translation>
    </message>
    <message>
        <source>Plik konfiguracji modelu jest nieprawidłowy.</source>
        <translation>The model configuration file is invalid.</translation>
    </message>
    <message>
        <source>Plik modelu jest uszkodzony (%1).</source>
        <translation>The model file is damaged (%1).</translation>
    </message>
    <message>
        <source>Plik tokenizera jest nieprawidłowy.</source>
        <translation>The tokenizer file is invalid.</translation>
    </message>
    <message>
        <source>Pobrany plik %1 jest uszkodzony. Spróbuj ponownie.</source>
        <translation>The downloaded file %1 is damaged. Try again.</translation>
    </message>
    <message>
        <source>Serwer modeli odpowiedział błędem %1.</source>
        <translation>The model server answered with error %1.</translation>
    </message>
    <message>
        <source>Tensor %1 ma nieobsługiwany typ danych %2.</source>
        <translation>The tensor %1 has the unsupported data type %2.</translation>
    </message>
    <message>
        <source>Tensor %1 ma nieoczekiwany rozmiar.</source>
        <translation>The tensor %1 has an unexpected size.</translation>
    </message>
    <message>
        <source>Tokenizer nie pasuje do modelu.</source>
        <translation>The tokenizer does not match the model.</translation>
    </message>
    <message>
        <source>W pliku modelu brakuje tensora %1.</source>
        <translation>The model file lacks the tensor %1.</translation>
    </message>
    <message>
        <source>Wybrana arytmetyka silnika mowy (%1) jest niedostępna: %2.</source>
        <translation>The chosen speech engine arithmetic (%1) is not available: %2.</translation>
    </message>
    <message>
        <source>Obliczenia silnika mowy nie powiodły się.</source>
        <translation>The speech engine's computation failed.</translation>
    </message>
    <message>
        <source>Nieznany zestaw instrukcji silnika mowy: %1 (avx2, avx512, portable).</source>
        <translation>Unknown instruction set for the speech engine: %1 (avx2, avx512, portable).</translation>
    </message>
</context>
<context>
    <name>WhisperEngine</name>
    <message>
        <source>Błąd modelu lokalnego: %1</source>
        <translation>Local model error: %1</translation>
    </message>
    <message>
        <source>Nie można utworzyć folderu modeli.</source>
        <translation>The models folder cannot be created.</translation>
    </message>
    <message>
        <source>Nie udało się usunąć plików modelu.</source>
        <translation>The model files could not be removed.</translation>
    </message>
</context>
<context>
    <name>WordListPanel</name>
    <message>
        <source>Dodaj</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>SearchIndexRebuildRunning</name>
    <message>
        <source>Indeks wyszukiwania jest już przebudowywany. Spróbuj ponownie, gdy przebudowa się skończy.</source>
        <translation>The search index is already being rebuilt. Try again when the rebuild is over.</translation>
    </message>
</context>
<context>
    <name>GnomeShortcutBinding</name>
    <message>
        <source>Velmora: dyktowanie</source>
        <translation>Velmora: dictation</translation>
    </message>
</context>
<context>
    <name>PortalShortcuts</name>
    <message>
        <source>Dyktowanie (przytrzymaj lub naciśnij)</source>
        <translation>Dictation (hold or press)</translation>
    </message>
</context>
</TS>
