/*
 * Joins the title, app version and body into one text, requests a message window for it, and ties
 * the button's cancel event to the help page only if that window was not open before the request.
 */
#include "foundation/DisclaimerPopup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "foundation/DisclaimerMessages.h"
#include "foundation/EnumHelper.h"
#include "foundation/GenericMessages.h"
#include "foundation/PopupMessage.h"
#include "foundation/RequestHelp.h"

namespace Tavrisk {

Engine::Handle<PopupMessageWindow> DisclaimerPopup::CreatePopup() {
    using Messages::DisclaimerMessages;
    using Messages::GenericMessages;
    const auto header = DisclaimerMessages::Headers::NOT_MEDICAL_DEVICE;
    const std::string body = EnumHelper::ToEnumString(header) + " v" + Engine::Application::version() +
                             "\n\n" + std::string(DisclaimerMessages::Bodies.at(header));
    PopupMessage& popups = *PopupMessage::Message();
    // Copied before CreateMessage, which can return a window already in this list; taken
    // afterwards, the list could also hold a new window, whose button would then get no listener.
    const std::vector<Engine::Handle<PopupMessageWindow>> open = popups.uniqueMessages();
    Engine::Handle<PopupMessageWindow> window =
        popups.CreateMessage(body, EnumHelper::ToEnumString(GenericMessages::Headers::SUPPORT), true);
    // A window that was already open has its listener: a second one would open the help page twice.
    if (std::find(open.begin(), open.end(), window) == open.end())
        window->onCancel.AddListener([] { RequestHelp::OpenSupport(); });
    return window;
}

}  // namespace Tavrisk
