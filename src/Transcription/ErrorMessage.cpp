#include "Transcription/ErrorMessage.h"

#include "Audio/AudioDecoderError.h"
#include "Dictation/DictationError.h"
#include "Transcription/STTError.h"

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
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
