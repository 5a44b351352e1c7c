/*
 * Holds a table of named command lines, each with the digest its picture must have, and a stream
 * operator that prints a case by name and options. The digest covers the whole file, so a change
 * of a single byte anywhere in it shows as a mismatch, without telling where.
 */
#pragma once
// The pinned pictures: bokal-render's command line of each case, and the SHA-256 of the
// Targa file it writes. The same cases as the reference renderings of the batch renderer.
#include <ostream>

struct Pin {
  // The three pointers refer to string literals, so a Pin can be copied freely and frees nothing.
  const char* Name;
  const char* Options;  // bokal-render's command line
  const char* Sha256;   // of PICT/pict0000.tga
};

inline std::ostream& operator<<(std::ostream& os, const Pin& p) {
  return os << p.Name << ": " << p.Options;
}

// Several cases share a digest on purpose: v1, v3p3, v1m110, v1m111 and v1m112 must give the same
// file, so for vessel 1 neither these modes nor liquid preset 3 may change the picture. A change
// that alters one of them has to alter all five alike.
inline const Pin Pins[] = {
    {"v1", "--vessel 1", "b138124170c944a00cb07e1995717774af6e343d70cc5aa21d55be291274b696"},
    {"v2", "--vessel 2", "040a3a8bd8d6b2cbce1e608dc621235a4d35beac3e5c15f5efb525cde836aa93"},
    {"v3", "--vessel 3", "e81463d1fffdb3acb12dac694c35a31c5e829f3fa773d68788250740817b2aba"},
    {"v4", "--vessel 4", "10eb40230ac8bb1f01970555e1004dd0411c61f1fd4dc6383ae86d23382eff7b"},
    {"v4f6", "--vessel 4 --facets 6",
     "f6f3ac221a17f6eaae1f7f3e9f27810dee64edebbbb17e420e63c4349347e24f"},
    {"v3p1", "--liquid-preset 1",
     "136e358b347ac5f7ac4b3f5385a95ab98888ad3794de9d9aa69192310381fc91"},
    {"v3p2", "--vessel 2 --liquid-preset 2",
     "25f0ccd229e1ae9d9bd447ac65a60ba61c52637aeec64edbaac3c817470c4f2f"},
    {"v3p3", "--vessel 1 --liquid-preset 3",
     "b138124170c944a00cb07e1995717774af6e343d70cc5aa21d55be291274b696"},
    {"v3p4", "--liquid-preset 4",
     "b24e7b7814d2ae27d5c86359ccfe2ead0a66486c740f1118e5c11ccaec4fcd07"},
    {"v3a30", "--alfa 30", "2708ef62d7158201ce9f0a974be7fe81e320eca494b841e294667918d26a175f"},
    {"v2a5", "--vessel 2 --alfa 5",
     "f44c948765cebe66118286f85248074223343c73b720d7ad0e5ce9e71537c702"},
    {"v3light", "--light 100,200,-300,1.5",
     "5f1aab2d98ac8945b144debe4f307125291129892dc8e1d3556e65ec4f5140a6"},
    {"v1m110", "--vessel 1 --mode 110",
     "b138124170c944a00cb07e1995717774af6e343d70cc5aa21d55be291274b696"},
    {"v1m111", "--vessel 1 --mode 111",
     "b138124170c944a00cb07e1995717774af6e343d70cc5aa21d55be291274b696"},
    {"v1m112", "--vessel 1 --mode 112",
     "b138124170c944a00cb07e1995717774af6e343d70cc5aa21d55be291274b696"},
    {"v3glass", "--glass 1.7,0.01,0.1,0.2,0.3,0.8,20,0.9,0.8,0.7",
     "d8ff1c2e43da7ea81f0af9fc013eef4af787cf673943054185746d3f8d9650fb"},
};
