/*
 * Answers three chat actions: the name behind a citizen number, the number behind a citizen name,
 * and a present avatar's IPv4 address with its host name. The two citizen lookups block in the
 * library with the roster's lookupInProgress flag raised, and they reply at once. The address
 * action calls lv_address and queues an AddressRequest. OnAddress pairs the library's answer with
 * a queued request by avatar session and reports the dotted address. It then starts a reverse
 * lookup on a detached thread, whose result reaches Resolved through the engine's inbox and is
 * matched by request id.
 */
#include "engine/citizen_actions.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "config/dict_list.h"
#include "config/reason_texts.h"
#include "engine/citizen_lookup.h"
#include "engine/robot.h"
#include "engine/text.h"

namespace corvane {

namespace {

// An empty data field falls back to the %r placeholder, which ExpandText then fills.
std::string OrParam(const std::string& field) { return field.empty() ? "%r" : field; }

// The library gives the IPv4 address as it travels: network byte order.
std::string DottedAddress(std::int32_t value) {
  in_addr address{};
  address.s_addr = static_cast<std::uint32_t>(value);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

// getnameinfo on a worker; the answer goes to the engine's inbox, which
// drops it when the engine is gone.
void ResolveInBackground(std::shared_ptr<CEngineInbox> inbox, std::string address,
                         std::function<void(int, std::string)> done) {
  // Everything the thread needs is moved into it and the thread is detached, so the caller returns
  // at once; the shared inbox stays alive while the thread holds it.
  std::thread([inbox = std::move(inbox), address = std::move(address), done = std::move(done)] {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes the lookup fail when no name is known instead of returning the numeric
    // address, so a nonzero rc means no name.
    int rc = getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host,
                         nullptr, 0, NI_NAMEREQD);
    std::string name = rc == 0 ? host : std::string();
    // The callback is posted rather than called, so done runs on the engine's side with copies of
    // the code and the name.
    inbox->Post([done, rc, name] { done(rc, name); });
  }).detach();
}

}  // namespace

void CCitizenActions::RegisterActions(CActionTable& table) {
  // Each handler returns true, so the execution goes on after any of these answers.
  table.Register(ActionKind::kCitizenName, [this](const CActionCall& c) { CitizenName(c); return true; });
  table.Register(ActionKind::kCitizenNumber, [this](const CActionCall& c) { CitizenNumber(c); return true; });
  table.Register(ActionKind::kCitizenAddress, [this](const CActionCall& c) { Address(c); return true; });
}

void CCitizenActions::CitizenName(const CActionCall& call) {
  std::string field = robot_.ExpandText(OrParam(call.step.data1));
  // A field that does not start with a digit, such as "-5" or a name, is refused here.
  if (field.empty() || !(field.front() >= '0' && field.front() <= '9')) {
    robot_.Reply(call.session, call.mode, "%a: Please give a citizen number for this command");
    return;
  }
  std::int32_t number = ParseLeadingInt(field);
  std::string speaker = robot_.avatarName;
  robot_.Roster().lookupInProgress = true;
  // With no selected instance the name stays empty and the reply ends in "is " with nothing after
  // it.
  std::string name = robot_.Select() ? CitizenNameText(number) : std::string();
  robot_.Roster().lookupInProgress = false;
  robot_.ReplyFormatted(call.session, call.mode, "%s: Citizen %d is %s",
                        {speaker, std::to_string(number), name});
}

void CCitizenActions::CitizenNumber(const CActionCall& call) {
  std::string name = robot_.ExpandText(OrParam(call.step.data1));
  if (name.empty()) {
    robot_.Reply(call.session, call.mode, "%a: Please give a citizen name for this command");
    return;
  }
  std::string speaker = robot_.avatarName;
  robot_.Roster().lookupInProgress = true;
  std::string number = robot_.Select() ? CitizenNumberText(name) : std::string();
  robot_.Roster().lookupInProgress = false;
  robot_.ReplyFormatted(call.session, call.mode, "%s: Citizen %s is %s", {speaker, name, number});
}

void CCitizenActions::Address(const CActionCall& call) {
  std::string name = robot_.ExpandText(OrParam(call.step.data1));
  if (name.empty()) {
    robot_.Reply(call.session, call.mode, "%a: Please give a citizen name for this command");
    return;
  }
  CUserEntry* target = robot_.Roster().FindPresent(name);
  if (!target) {
    robot_.ReplyFormatted(call.session, call.mode, "%s is not here.", {name});
    return;
  }
  AddressRequest request;
  // The worker's answer finds the request by this id, not by its place in the vector.
  request.id = nextId_++;
  request.target = name;
  request.targetSession = target->session;
  request.session = call.session;
  request.mode = call.mode;
  request.requester = robot_.avatarName;
  // A failing or impossible request is answered now and never queued.
  int rc = robot_.Select() ? lv_address(target->session) : LV_RC_NO_INSTANCE;
  if (rc != 0) {
    robot_.ReplyFormatted(call.session, call.mode, "error, reason: %s", {ReasonText(rc)});
    return;
  }
  requests_.push_back(std::move(request));
}

void CCitizenActions::OnAddress(int reason) {
  std::int32_t session = lv_int(LV_AVATAR_SESSION);
  auto it = std::find_if(requests_.begin(), requests_.end(), [&](const AddressRequest& r) {
    // Requests already resolving are skipped, so two requests for the same avatar take successive
    // answers in order.
    return !r.resolving && r.targetSession == session;
  });
  if (it == requests_.end()) return;
  AddressRequest& request = *it;
  if (reason != 0) {
    std::string error = FormatText("error, reason: %s", {ReasonText(reason)});
    ReplyTo(request, "%s while trying to get the address", {error});
    requests_.erase(it);
    return;
  }
  request.address = DottedAddress(lv_int(LV_AVATAR_ADDRESS));
  // An all-zero address is reported and dropped without trying to resolve it.
  if (request.address == "0.0.0.0") {
    ReplyTo(request, "%s was reported with address 0.0.0.0 (invalid result)", {request.target});
    requests_.erase(it);
    return;
  }
  ReplyTo(request, "%s has address %s, trying to resolve", {request.target, request.address});
  request.resolving = true;
  // The id is captured, not the iterator, because the vector may change before the worker answers.
  std::uint64_t id = request.id;
  ResolveInBackground(robot_.Inbox(), request.address,
                      [this, id](int error, std::string host) { Resolved(id, error, host); });
}

void CCitizenActions::Resolved(std::uint64_t id, int error, const std::string& host) {
  auto it = std::find_if(requests_.begin(), requests_.end(),
                         [&](const AddressRequest& r) { return r.id == id; });
  // If no queued request has the id, the answer is dropped silently.
  if (it == requests_.end()) return;
  if (error != 0) {
    ReplyTo(*it, "unable to resolve %s, winsock error %d", {it->address, std::to_string(error)});
  } else {
    ReplyTo(*it, "%s is %s", {it->address, host});
  }
  requests_.erase(it);
}

void CCitizenActions::ReplyTo(const AddressRequest& request, std::string_view format,
                              const std::vector<std::string>& values) {
  // The answer may come long after the request: %a is the requester again.
  CCurrentAvatar requester(robot_, request.requester);
  robot_.ReplyFormatted(request.session, request.mode, format, values);
}

}  // namespace corvane
