#pragma once

#include <functional>

class AccountStore;
class ElevenLabsSTT;
class Enhancer;
class KeyStore;
class LocalModelStore;
class OpenRouterModels;
class QWidget;
class SpeechDetectorStatus;

// What the models page works with besides the page context. Every object
// outlives the page and every task the page starts (a download, a key test,
// a model test).
struct ModelsPageServices
{
    AccountStore &account;
    KeyStore &keyStore;
    LocalModelStore &modelStore;
    SpeechDetectorStatus &speechDetector;
    const ElevenLabsSTT &elevenLabs;
    OpenRouterModels &openRouterModels;
    Enhancer &enhancer;
    // The AI modes list of the basic level, made for `parent`; none (or a
    // null answer) leaves the place empty.
    std::function<QWidget *(QWidget *parent)> aiModesPanel;
};
