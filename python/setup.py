"""Builds the package with the project's own CMake build, so that there is
one list of sources: the extension and the module's loadable file come
from `cmake --build` of the top folder, target stashbox_python.

    python3 -m venv --system-site-packages ENV
    ENV/bin/pip install --no-build-isolation --no-index .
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


class CMakeBuild(build_ext):
    """Configures and builds the top folder in the build's temporary folder
    and takes the package's compiled files from build/python/stashbox/."""

    def build_extension(self, ext):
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
        built = build_dir / "python" / "stashbox"
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built / target.name, target)
        (target.parent / "lib").mkdir(exist_ok=True)
        shutil.copyfile(built / "lib" / "stashbox.so", target.parent / "lib" / "stashbox.so")


setup(
    version=project_version(),
    packages=["stashbox"],
    ext_modules=[Extension("stashbox._stashbox", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
