// The sample seed (seed.json beside this file), built into the server for runs without --seed.
#ifndef LOCAL_SERVER_SAMPLE_SEED_H
#define LOCAL_SERVER_SAMPLE_SEED_H

namespace LocalServer {

const char* SampleSeedText();

}  // namespace LocalServer

#endif  // LOCAL_SERVER_SAMPLE_SEED_H
