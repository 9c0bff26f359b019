"""Builds the package with the project's own CMake build, so that there is
one list of sources: the extension and the module's loadable file come
from `cmake --build` of the top folder, target stashbox_python.

    python3 -m venv --system-site-packages ENV
    ENV/bin/pip install --no-build-isolation --no-index .
    pip wheel --no-build-isolation --no-index .      # dist of its own: a wheel

STASHBOX_BUILT_PACKAGE names the python/stashbox/ folder of a build already
made (target stashbox_python), whose compiled files are then taken as they
are, without a CMake build of its own.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(stashbox VERSION ([0-9.]+)", text).group(1)


# The files of the package that the CMake build makes: the extension
# (named by build_ext), the module's loadable file, and the version.
BUILT_FILES = ["lib/stashbox.so", "_version.py"]


class CMakeBuild(build_ext):
    """Configures and builds the top folder in the build's temporary folder
    and takes the package's compiled files from build/python/stashbox/."""

    def build_extension(self, ext):
        target = Path(self.get_ext_fullpath(ext.name))
        built = os.environ.get("STASHBOX_BUILT_PACKAGE")
        built = Path(built) if built else self.cmake_build()
        for name in [target.name] + BUILT_FILES:
            (target.parent / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(built / name, target.parent / name)

    def cmake_build(self):
        # STASHBOX_CMAKE_BUILD_DIR names another folder for CMake's build.
        build_dir = Path(os.environ.get("STASHBOX_CMAKE_BUILD_DIR") or
                         Path(self.build_temp).resolve() / "cmake")
        configure = ["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DBUILD_TESTING=OFF",
                     "-DCMAKE_BUILD_TYPE=Release", f"-DPython3_EXECUTABLE={sys.executable}"]
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "6")
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "stashbox_python",
                        "-j", jobs], check=True)
        return build_dir / "python" / "stashbox"


setup(
    version=project_version(),
    packages=["stashbox"],
    package_data={"stashbox": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("stashbox._stashbox", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
