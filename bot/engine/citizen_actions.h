// The citizen actions: the name of a citizen number, the number of a
// citizen name, and an avatar's network address with its host name. The
// host name is resolved on a worker thread, which posts the answer back to
// the engine, so a slow resolver never stalls the bot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"

namespace corvane {

class CCitizenActions : public CEngineComponent {
 public:
  using CEngineComponent::CEngineComponent;
  const char* Name() const override { return "citizen actions"; }
  void RegisterActions(CActionTable& table) override;
  void OnAddress(int reason) override;

 private:
  struct AddressRequest {
    std::uint64_t id = 0;
    std::string target;
    std::int32_t targetSession = 0;
    std::int32_t session = 0;  // of the requester
    std::int32_t mode = 0;
    std::string requester;
    std::string address;
    bool resolving = false;
  };
  void CitizenName(const CActionCall& call);
  void CitizenNumber(const CActionCall& call);
  void Address(const CActionCall& call);
  void Resolved(std::uint64_t id, int error, const std::string& host);
  // Replies to the requester as the request's avatar.
  void ReplyTo(const AddressRequest& request, std::string_view format,
               const std::vector<std::string>& values);

  std::vector<AddressRequest> requests_;
  std::uint64_t nextId_ = 1;
};

}  // namespace corvane
