list(APPEND YF_PLATFORM_SOURCES
  src/platform/render/Material.cpp
  src/platform/render/MaterialLibrary.cpp
  src/platform/render/MeshRenderer.cpp
  src/platform/render/ParticleSystem.cpp
  src/platform/render/PathRibbon.cpp
)
