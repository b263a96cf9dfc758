package xyz.veridune.tindlebox.core;

import java.nio.charset.StandardCharsets;
import xyz.veridune.tindlebox.core.api.Tindlebox;

/**
 * Not a JUnit test: a program run with a free watch preloaded (tests/wipe_check/jvm), which
 * counts the blocks freed with a recovery key text still in them. It passes a fresh key
 * through every method that takes one as text: create, unlock and the QR matrix, of NativeCore
 * and of the typed API.
 */
final class FreedKeyCheck {
  private FreedKeyCheck() {}

  public static void main(String[] args) {
    String key = NativeCore.nativeGenerateRecoveryKey();
    byte[] password = "Freigegebener Speicher 42".getBytes(StandardCharsets.UTF_8);
    byte[] file = NativeCore.nativeCreateVault(password, key);
    NativeCore.nativeLock();
    NativeCore.nativeUnlockVault(password, key, file);
    NativeCore.nativeQrMatrix(key);
    NativeCore.nativeLock();
    // The same through the typed API, with another fresh key.
    key = Tindlebox.newRecoveryKey();
    file = Tindlebox.createVault(password, key);
    Tindlebox.lock();
    Tindlebox.unlock(password, key, file);
    Tindlebox.qrMatrix(key);
    Tindlebox.lock();
    System.out.println("FreedKeyCheck: create, unlock and QR matrix done, also typed");
  }
}
