package xyz.veridune.tindlebox.core;

import java.nio.charset.StandardCharsets;
import xyz.veridune.tindlebox.core.api.CoreException;
import xyz.veridune.tindlebox.core.api.Tindlebox;
import xyz.veridune.tindlebox.core.api.TindleboxFactory;

/**
 * Not a JUnit test: a program run with a free watch preloaded (tests/wipe_check/jvm), which
 * counts the blocks freed with a recovery key text still in them. It passes a fresh key
 * through every method that takes one as text: create, unlock and the QR matrix, of NativeCore
 * and of the typed API.
 */
final class FreedKeyCheck {
  private static final Tindlebox CORE = TindleboxFactory.get();
  private FreedKeyCheck() {}

  public static void main(String[] args) throws CoreException {
    String key = NativeCore.nativeGenerateRecoveryKey();
    byte[] password = "Freigegebener Speicher 42".getBytes(StandardCharsets.UTF_8);
    byte[] file = NativeCore.nativeCreateVault(password, key);
    NativeCore.nativeLock();
    NativeCore.nativeUnlockVault(password, key, file);
    NativeCore.nativeQrMatrix(key);
    NativeCore.nativeLock();
    // The same through the typed API, with another fresh key.
    key = CORE.newRecoveryKey();
    file = CORE.createVault(password, key);
    CORE.lock();
    CORE.unlock(password, key, file);
    CORE.qrMatrix(key);
    CORE.lock();
    System.out.println("FreedKeyCheck: create, unlock and QR matrix done, also typed");
  }
}
