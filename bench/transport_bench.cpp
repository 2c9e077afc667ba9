// A request's way into its execution context, and token verification, beside the peers:
//  - Update over a typical request's 15 headers (Basic credentials, a 3-entry
//    x-forwarded-for) plus FindRightMostRemotePeer, against libc's inet_pton + inet_ntop of
//    the same entries (the least any address parsing must do);
//  - JWT RS256 and ES256 verification, against libcrypto verifying the same signature over the
//    same bytes with the same key (what `openssl speed` measures, plus the SHA-256 of the input).
#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "olma/core/base64.h"
#include "olma/jwt/verifier.h"
#include "olma/transport/update_execution_ctx_helper.h"
#include "olma/transport/x_forwarded_for_parser.h"
#include "ratio_reporter.h"

namespace {

using Olma::Transport::Header;

const std::vector<Header> kHeaders{
    {"host", "api.example.com"},
    {"user-agent", "orders-client/4.2 (linux; x86_64)"},
    {"accept", "application/json"},
    {"accept-encoding", "gzip, deflate"},
    {"accept-language", "de-CH, de;q=0.9, en;q=0.5"},
    {"content-type", "application/json; charset=utf-8"},
    {"content-length", "187"},
    {"connection", "keep-alive"},
    {"authorization", "Basic b3JkZXJzLXNlcnZpY2U6Y29ycmVjdCBob3JzZSBiYXR0ZXJ5IHN0YXBsZQ=="},
    {"olma-operation", "list"},
    {"olma-service", "com.acme.orders"},
    {"olma-ctx-opid", "op-7f3a9c"},
    {"x-forwarded-for", "198.51.100.23, 203.0.113.7:443, 127.0.0.1"},
    {"traceparent", "00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01"},
    {"tracestate", "rojo=00f067aa0ba902b7"},
};

void BM_UpdateAndFindPeer(benchmark::State& state) {
  const auto method = Olma::Core::MethodIdentifier::GetInstance("com.acme.orders.list");
  const auto headers = std::make_shared<Olma::Transport::VectorHeaderRange>(kHeaders);
  for (auto _ : state) {
    auto context = Olma::Core::ExecutionContext::GetInstance();
    headers->Reset();
    bool ok = Olma::Provider::JsonRpc1_1::UpdateExecutionCtxHelper::Update(headers, *method, *context);
    std::optional<Api::Utils::XForwardedForParser::ForwardedPeerInfo> peer;
    ok = ok && Api::Utils::XForwardedForParser::FindRightMostRemotePeer(kHeaders[12].value, peer);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(peer);
  }
}
BENCHMARK(BM_UpdateAndFindPeer);

void BM_FindPeer(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<Api::Utils::XForwardedForParser::ForwardedPeerInfo> peer;
    benchmark::DoNotOptimize(
        Api::Utils::XForwardedForParser::FindRightMostRemotePeer(kHeaders[12].value, peer));
    benchmark::DoNotOptimize(peer);
  }
}
BENCHMARK(BM_FindPeer);

// The three entries through libc as a hand-written walk would take them.
void BM_LibcInetPtonNtop(benchmark::State& state) {
  for (auto _ : state) {
    unsigned char bytes[16];
    char text[INET6_ADDRSTRLEN];
    benchmark::DoNotOptimize(inet_pton(AF_INET, "127.0.0.1", bytes));
    benchmark::DoNotOptimize(inet_pton(AF_INET, "203.0.113.7", bytes));
    std::string address(inet_ntop(AF_INET, bytes, text, sizeof text));
    benchmark::DoNotOptimize(address);
  }
}
BENCHMARK(BM_LibcInetPtonNtop);

std::string Base64Url(const unsigned char* data, std::size_t size) {
  std::string text = Olma::Base64::Encode(Olma::ByteVector(data, data + size));
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return text;
}

std::string Base64Url(const std::string& text) {
  return Base64Url(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// A key pair, a token signed with it, and the raw signature libcrypto verifies.
struct Signed {
  EVP_PKEY* key = nullptr;
  std::string input;
  std::vector<unsigned char> der;
  std::string token;
  std::shared_ptr<Olma::Jwt::JwtVerifier> verifier;

  explicit Signed(Olma::Jwt::JwtAlgorithm algorithm) {
    const bool ec = algorithm == Olma::Jwt::JwtAlgorithm::ES256;
    key = ec ? EVP_EC_gen("P-256") : EVP_RSA_gen(2048);
    input =
        Base64Url(std::string(R"({"alg":")") + std::string(Olma::Jwt::ToString(algorithm)) +
                  R"(","typ":"JWT"})") +
        "." +
        Base64Url(
            R"({"iss":"https://login.example","sub":"ann","aud":"orders","exp":4000000000,"scope":"read"})");
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::size_t size = 0;
    EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key);
    EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const unsigned char*>(input.data()),
                   input.size());
    der.resize(size);
    EVP_DigestSign(context, der.data(), &size, reinterpret_cast<const unsigned char*>(input.data()),
                   input.size());
    der.resize(size);
    EVP_MD_CTX_free(context);
    std::vector<unsigned char> signature = der;
    if (ec) {
      const unsigned char* in = der.data();
      ECDSA_SIG* parsed = d2i_ECDSA_SIG(nullptr, &in, static_cast<long>(der.size()));
      signature.assign(64, 0);
      BN_bn2binpad(ECDSA_SIG_get0_r(parsed), signature.data(), 32);
      BN_bn2binpad(ECDSA_SIG_get0_s(parsed), signature.data() + 32, 32);
      ECDSA_SIG_free(parsed);
    }
    token = input + "." + Base64Url(signature.data(), signature.size());

    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* pem = nullptr;
    const long length = BIO_get_mem_data(bio, &pem);
    std::string error;
    Olma::Jwt::JwtVerifierOptions options;
    options.keys.push_back(Olma::Jwt::JwtKey::FromPublicKeyPem(std::string(pem, length), algorithm, error));
    options.issuer = "https://login.example";
    options.audience = "orders";
    BIO_free(bio);
    verifier = std::make_shared<Olma::Jwt::JwtVerifier>(std::move(options));
  }
  ~Signed() { EVP_PKEY_free(key); }
};

void VerifyToken(benchmark::State& state, Olma::Jwt::JwtAlgorithm algorithm) {
  const Signed signed_(algorithm);
  for (auto _ : state) {
    Olma::MessageList messages;
    auto claims = signed_.verifier->Verify(signed_.token, messages);
    if (!claims) state.SkipWithError("token refused");
    benchmark::DoNotOptimize(claims);
  }
}

void VerifyWithLibcrypto(benchmark::State& state, Olma::Jwt::JwtAlgorithm algorithm) {
  const Signed signed_(algorithm);
  for (auto _ : state) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, signed_.key);
    const int valid =
        EVP_DigestVerify(context, signed_.der.data(), signed_.der.size(),
                         reinterpret_cast<const unsigned char*>(signed_.input.data()), signed_.input.size());
    EVP_MD_CTX_free(context);
    if (valid != 1) state.SkipWithError("signature refused");
  }
}

void BM_JwtVerifyRS256(benchmark::State& state) {
  VerifyToken(state, Olma::Jwt::JwtAlgorithm::RS256);
}
void BM_LibcryptoVerifyRS256(benchmark::State& state) {
  VerifyWithLibcrypto(state, Olma::Jwt::JwtAlgorithm::RS256);
}
void BM_JwtVerifyES256(benchmark::State& state) {
  VerifyToken(state, Olma::Jwt::JwtAlgorithm::ES256);
}
void BM_LibcryptoVerifyES256(benchmark::State& state) {
  VerifyWithLibcrypto(state, Olma::Jwt::JwtAlgorithm::ES256);
}
BENCHMARK(BM_JwtVerifyRS256);
BENCHMARK(BM_LibcryptoVerifyRS256);
BENCHMARK(BM_JwtVerifyES256);
BENCHMARK(BM_LibcryptoVerifyES256);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter({{"`Update` of a 15-header request (Basic credentials, 3-entry x-forwarded-for) + "
                           "`FindRightMostRemotePeer`",
                           "BM_UpdateAndFindPeer",
                           {},
                           "under 2 µs"},
                          {"`FindRightMostRemotePeer` over 3 entries",
                           "BM_FindPeer",
                           {{"libc `inet_pton` ×2 + `inet_ntop`", "BM_LibcInetPtonNtop"}},
                           "reported"},
                          {"JWT RS256 verification (2048-bit key), claims as a structure",
                           "BM_JwtVerifyRS256",
                           {{"libcrypto `EVP_DigestVerify`", "BM_LibcryptoVerifyRS256"}},
                           "within 1.2x"},
                          {"JWT ES256 verification (P-256)",
                           "BM_JwtVerifyES256",
                           {{"libcrypto `EVP_DigestVerify`", "BM_LibcryptoVerifyES256"}},
                           "within 1.2x"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
