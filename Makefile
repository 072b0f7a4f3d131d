# Convenience targets over the CMake presets.
.PHONY: deps build run test asan format format-check package
deps:
	bash scripts/install-deps.sh
build: deps
	cmake --preset default && cmake --build --preset default
run: build
	./build/default/Tumbra.scr /s
test:
	bash scripts/test.sh
package:
	bash scripts/package.sh
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
format-check:
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
