// The worker of the recovery page, put in front of the module's JavaScript. It alone holds the
// module and with it every secret: the page posts requests ({op, id, ...}), each secret as a
// transferred byte array that is copied into the module's memory and zeroed at once, and gets
// back {id, ok, text | bytes | message}. Every copy in the module's memory is wiped by the
// module (tb_free, tb_release) before it is freed.
// The module's WebAssembly, put here as base64 when the page is assembled: the loader takes it
// from wasmBinary and so never fetches anything.
Module["wasmBinary"] = (function () {
  const text = atob("@TB_WASM_BASE64@");
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
})();

var tbReady = false;
var tbWaiting = [];

Module["onRuntimeInitialized"] = function () {
  tbReady = true;
  postMessage({ op: "ready" });
  for (const message of tbWaiting) tbHandle(message);
  tbWaiting = [];
  // After what is already waiting, before what comes next: the page stays usable meanwhile.
  setTimeout(() => {
    Module["_tb_prepare"]();
    postMessage({ op: "prepared" });
  }, 0);
};

// Copies `bytes` into the module and zeroes the array it came in.
function tbIn(bytes) {
  const array = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes || 0);
  const pointer = Module["_tb_alloc"](array.length);
  HEAPU8.set(array, pointer);
  array.fill(0);
  return { pointer: pointer, size: array.length };
}

function tbOut(argument) {
  Module["_tb_free"](argument.pointer, argument.size);
}

// Reads an answer of the module and releases (wipes) it: {ok, bytes}.
function tbAnswer(pointer) {
  const view = new DataView(HEAPU8.buffer, pointer, 8);
  const status = view.getUint32(0, true);
  const length = view.getUint32(4, true);
  const bytes = HEAPU8.slice(pointer + 8, pointer + 8 + length);
  Module["_tb_release"](pointer);
  return { ok: status === 0, bytes: bytes };
}

const tbDecoder = new TextDecoder();

// A failure's text is the library's message, then after a NUL the hint if there is one.
function tbTextReply(id, answer) {
  const text = tbDecoder.decode(answer.bytes);
  if (answer.ok) return { id: id, ok: true, text: text };
  const cut = text.indexOf("\0");
  return cut === -1 ? { id: id, ok: false, message: text }
                    : { id: id, ok: false, message: text.slice(0, cut), hint: text.slice(cut + 1) };
}

// With each argument copied in, runs `call` and frees (wipes) them all again.
function tbWith(argumentsIn, call) {
  const copies = argumentsIn.map(tbIn);
  try {
    return tbAnswer(call(copies));
  } finally {
    copies.forEach(tbOut);
  }
}

const tbEncoder = new TextEncoder();

const tbOperations = {
  info(message) {
    const id = tbWith([message.file.slice(0)], (a) =>
      Module["_tb_vault_id"](a[0].pointer, a[0].size));
    if (!id.ok) return tbTextReply(message.id, id);
    const info = tbWith([message.file.slice(0)], (a) =>
      Module["_tb_security_info"](a[0].pointer, a[0].size));
    if (!info.ok) return tbTextReply(message.id, info);
    return { id: message.id, ok: true, vaultId: tbDecoder.decode(id.bytes),
             security: tbDecoder.decode(info.bytes) };
  },
  checkKey(message) {
    return tbTextReply(message.id, tbWith([message.key], (a) =>
      Module["_tb_check_recovery_key"](a[0].pointer, a[0].size)));
  },
  unlock(message) {
    return tbTextReply(message.id, tbWith([message.password, message.key, message.file], (a) =>
      Module["_tb_unlock"](a[0].pointer, a[0].size, a[1].pointer, a[1].size, a[2].pointer,
                           a[2].size)));
  },
  openWithDeviceKey(message) {
    return tbTextReply(message.id, tbWith([message.deviceKey, message.file], (a) =>
      Module["_tb_open_with_device_key"](a[0].pointer, a[0].size, a[1].pointer, a[1].size)));
  },
  reveal(message) {
    const answer = tbWith([tbEncoder.encode(message.entryId)], (a) =>
      Module["_tb_reveal_word"](a[0].pointer, a[0].size, message.position));
    if (!answer.ok) return tbTextReply(message.id, answer);
    return { id: message.id, ok: true, bytes: answer.bytes, transfer: [answer.bytes.buffer] };
  },
  // The verdict and, for a refused phrase, the hint, from one copy of the phrase.
  validate(message) {
    const copy = tbIn(message.phrase);
    try {
      const reply = tbTextReply(message.id, tbAnswer(Module["_tb_validate_mnemonic"](copy.pointer, copy.size)));
      if (reply.ok && !JSON.parse(reply.text).valid) {
        const hint = tbDecoder.decode(tbAnswer(Module["_tb_phrase_hint"](copy.pointer, copy.size)).bytes);
        if (hint !== "") reply.hint = hint;
      }
      return reply;
    } finally {
      tbOut(copy);
    }
  },
  lock(message) {
    Module["_tb_lock"]();
    return { id: message.id, ok: true };
  },
};

function tbHandle(message) {
  const operation = tbOperations[message.op];
  let reply;
  try {
    reply = operation ? operation(message) : { id: message.id, ok: false, message: "Interner Fehler" };
  } catch (e) {
    // The module ended (out of memory, a broken invariant): nothing more can run here.
    reply = { id: message.id, ok: false, message: "Interner Fehler", ended: true };
  }
  const transfer = reply.transfer || [];
  delete reply.transfer;
  postMessage(reply, transfer);
}

onmessage = function (event) {
  if (tbReady) tbHandle(event.data);
  else tbWaiting.push(event.data);
};
