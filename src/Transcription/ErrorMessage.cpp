#include "Transcription/ErrorMessage.h"

#include "Audio/AudioCaptureError.h"
#include "Audio/AudioDecoderError.h"
#include "Data/DatabaseError.h"
#include "Data/StoreError.h"
#include "Dictation/DictationError.h"
#include "Enhancement/AIError.h"
#include "Notes/NoteTake.h"
#include "Transcription/STTError.h"
#include "Transcription/WhisperEngine.h"

QString userMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const STTError &e) {
        return e.message();
    } catch (const DictationError &e) {
        return e.message();
    } catch (const AudioDecoderError &e) {
        return e.message();
    } catch (const AudioCaptureError &e) {
        return e.message();
    } catch (const AIError &e) {
        return e.errorDescription();
    } catch (const StoreError &e) {
        return e.userMessage();
    } catch (const DatabaseError &e) {
        return e.userMessage();
    } catch (const NoteTakeError &e) {
        return e.message();
    } catch (...) {
        // The on-device engine's own failures, and anything else.
        return WhisperEngine::localizedDescription(error);
    }
}
