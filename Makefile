# The front door: `make play` and `make test` install what is missing, configure, build and go.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps configure build play test sanitize bench clean web web-deps web-play

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/turret-derby $(ARGS)

test: build
	cd $(BUILD) && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ctest --output-on-failure -j $(JOBS)

# The whole suite and five headless matches under AddressSanitizer and UndefinedBehaviorSanitizer,
# built in a folder of its own; the first report fails the run. Leaks are checked on the matches
# only: the GL driver that render tests load frees nothing before its code is unloaded at exit,
# so its leak reports carry no usable stack and cannot be told apart from ours.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DTD_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ASAN_OPTIONS=detect_leaks=0:strict_init_order=1 \
		ctest --output-on-failure -j $(JOBS)
	$(SANITIZE_ENV) ASAN_OPTIONS=detect_leaks=1:strict_init_order=1 \
		./$(SANITIZE_BUILD)/turret-derby --headless --matches 5 --seed 1

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

# The browser build: build-web/ holds the page (index.html and its wasm, script and data pack).
# emcc from Debian needs Debian's node modules on NODE_PATH.
WEB_BUILD ?= build-web
WEB_ENV = NODE_PATH=$${NODE_PATH:+$$NODE_PATH:}/usr/share/nodejs
WEB_PORT ?= 8080

web-deps:
	@./scripts/install-deps.sh web
	@./scripts/build-web-deps.sh

web: web-deps
	@$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD)/game -DCMAKE_BUILD_TYPE=Release >/dev/null
	@$(WEB_ENV) cmake --build $(WEB_BUILD)/game -j $(JOBS)
	@cp $(WEB_BUILD)/game/index.html $(WEB_BUILD)/game/index.js $(WEB_BUILD)/game/index.wasm \
		$(WEB_BUILD)/game/index.worker.js $(WEB_BUILD)/game/index.data $(WEB_BUILD)/
	@ls -l $(WEB_BUILD)/index.*

# Serves build-web/ on 127.0.0.1 with the cross-origin isolation headers and prints the address.
web-play: web
	node web/serve.mjs $(WEB_BUILD) $(WEB_PORT)

clean:
	rm -rf $(BUILD)
